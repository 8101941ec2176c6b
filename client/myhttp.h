#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QProgressBar;

/*!
    One HTTP GET channel: a URL, the reply bytes of the last transfer, an
    optional progress bar and a busy flag. When a chunk does not fit with one
    spare byte behind it, the buffer's size grows by the chunk plus 25 bytes;
    the size is kept from one transfer to the next, and the memory goes back
    to the system once a stack is stored (releaseBuffer()) and once a failed
    transfer has been reported.

    The end of every transfer is announced with done(int) and then done();
    the busy flag is already cleared when they arrive, so a receiver may start
    the next request on the same channel at once. A transfer succeeds only
    with a whole body under a 2xx status; a redirect is not followed.

    A get() while a transfer runs abandons it and starts afresh, so the
    earlier reply's bytes never reach the new one. A transfer abandoned by
    get(), setHost() or deleting the channel reports nothing.
*/
class MyHTTP : public QObject {
    Q_OBJECT
public:
    // The end states of a transfer, numbered as the callers expect them.
    enum OperationState { Waiting = 0, InProgress = 1, Done = 2, Failed = 3 };

    MyHTTP();
    ~MyHTTP() override;

    void setHost(QString url);
    void setHost(const char *url);
    void setTask(QString task);
    void setIndex(int index);

    void get();
    void get(const char *location);

    void useProgressBar(QProgressBar *bar);

    // The bytes gathered since the last get(); not terminated, but one spare
    // byte is always allocated behind them.
    char *data();
    int length();
    int busy();
    int success();
    // Drops the bytes of the last transfer and gives their memory back, as
    // after a stack is stored or a failed transfer; the next transfer starts
    // from a fresh buffer of 256 bytes.
    void releaseBuffer();

    int index = -1;
    QString task = QStringLiteral("");
    // The channel's URL; empty until the first setHost().
    QUrl url;
    // The transfer in flight, if any; replies go with the network manager.
    QPointer<QNetworkReply> reply;
    char *buffer = nullptr;
    int bufferSize = 256;
    int bufferLength = 0;
    int busyFlag = 0;
    int barEnabled = 0;
    QProgressBar *progressBar = nullptr;
    int opState = Waiting;
    // Whether setHost() has been called: a channel without one fetches nothing.
    bool hasHost = false;
    // Body bytes of the running transfer, to tell a cut-short body from a whole one.
    qint64 received = 0;

public slots:
    void opComplete(QNetworkReply *op);
    // Appends one chunk to the buffer; a chunk that no longer fits aborts op.
    // The channel's own transfers read straight into the buffer instead,
    // without this copy.
    void getData(const QByteArray &chunk, QNetworkReply *op);
    void updateProgress(int done, int total, QNetworkReply *op);

signals:
    void done(int index);
    void done();
    void progress(int done, int total);

private:
    static QNetworkAccessManager *manager();
    void start(const QUrl &target);
    void abandon();
    void readAvailable();
    bool reserve(qint64 chunkSize);

    // Bytes allocated behind buffer; at least bufferSize.
    size_t allocated = 0;
    bool bodyComplete(QNetworkReply *op) const;
};
