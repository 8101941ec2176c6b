#pragma once

#include <QImage>
#include <QObject>
#include <QString>

class MyHTTP;

/*!
    Fetches one JPEG image at a time from the server over a channel of its
    own, separate from the main window's pool.

    get() fetches path relative to the channel's URL (a path beginning with
    "/" replaces the URL's path). Every successful transfer ends with
    newImageAvailable(image); a reply that does not decode as JPEG leaves
    image as it was, so the previous image (or the null image) is sent
    again. A failed transfer sends nothing. A get() while a fetch is running
    abandons it, so only the newest fetch brings an image.
*/
class MyWebJPEG : public QObject {
    Q_OBJECT
public:
    MyWebJPEG();
    ~MyWebJPEG() override;

    // Records url as host and gives it to the channel.
    void setHost(const char *url);
    // Gives url to the channel only; host keeps its value.
    void setHost(QString &url);
    void setPath(const char *p);
    void setPath(QString &p);

    MyHTTP *http = nullptr;
    // The base URL last given as bytes; kept for the record, nothing reads it.
    QString host;
    QString path;
    QImage image;

public slots:
    void dataReady();
    void get();

signals:
    // Carries image itself; receivers keep a copy.
    void newImageAvailable(QImage &image);

private:
    Q_DISABLE_COPY(MyWebJPEG)
};
