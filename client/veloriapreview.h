#pragma once

#include "coordinatetriple.h"
#include "integerpair.h"
#include "mywebjpeg.h"

#include <QImage>
#include <QString>
#include <QWidget>

/*!
    The low-resolution slide preview of the main window: the small image of
    the current slide stretched over the whole widget, and the chosen stack's
    position as a red rectangle.

    The main window writes imageLoaded and markerVisible directly and calls
    doPaint() where it wants the change shown at once; setting a flag alone
    does not repaint. The picture is drawn into buffer() and shown from
    there, so it can be read without a screen.
*/
class VeloriaPreview : public QWidget {
    Q_OBJECT
public:
    explicit VeloriaPreview(QWidget *parent = nullptr, const char *name = nullptr);

    // "http://" + server + "/": the base the slide images are fetched under.
    void setHost(QString url);
    // Draws the whole picture afresh and shows it at once.
    void doPaint();
    IntegerPair transform(const CoordinateTriple &t) const;
    CoordinateTriple inverseTransform(const IntegerPair &p) const;

    // The picture as last drawn, the widget's size.
    const QImage &buffer() const { return picture; }

    // The slide last asked for, whether or not its image arrived.
    QString slide = QStringLiteral("");
    int markerVisible = 0;
    int imageLoaded = 0;
    MyWebJPEG jpeg;
    // The small slide image last received.
    QImage image;
    // The position the marker shows.
    CoordinateTriple destination;

public slots:
    void slideChange(const QString &s);
    void setDestination(const CoordinateTriple &t);

protected slots:
    void loadImage(const QImage &img);

signals:
    void destinationChanged(CoordinateTriple &t);

protected:
    // Presses and moves are taken and ignored.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    QImage picture;
};
