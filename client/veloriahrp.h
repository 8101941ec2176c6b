#pragma once

#include "coordinatetriple.h"
#include "fiducials.h"
#include "integerpair.h"
#include "myhttp.h"
#include "mywebjpeg.h"

#include <QImage>
#include <QString>
#include <QVector>
#include <QWidget>

/*!
    The whole-slide preview of the main window: a window of the widget's
    size into the slide's 3060 by 2036 whole-slide image, centred on a stage
    position with a red circle at the centre. The user drags the view with
    the mouse.

    Stage positions are placed on the image by the slide's fiducials file:
    the one calibrated for the slide's scope, else the slide's plain one,
    else the built-in mapping. slideChange() fetches the image and the
    fiducials; they arrive in any order, the image repainting, the mapping
    showing at the next paint. What was still on the way for the slide
    before is abandoned or, for its plain fiducials file, not taken.

    The main window writes imageLoaded and scope directly and calls
    doPaint() where it wants a change shown at once; setting a flag alone
    does not repaint, but shows at the next paint. The picture is drawn into
    buffer() and shown from there, so it can be read without a screen.

    "Show Stack Location" uses getGoodStack(): the stack position list and
    the bad stack list of a job or case, from the default server host, are
    burnt into image as red and green dots.
*/
class VeloriaHRP : public QWidget {
    Q_OBJECT
public:
    explicit VeloriaHRP(QWidget *parent = nullptr, const char *name = nullptr);
    ~VeloriaHRP() override;

    //! "http://" + server + "/": the base the image and the fiducials are
    //! fetched under. The stack lists carry full URLs of their own.
    void setHost(QString base);
    //! Draws the whole picture afresh and shows it at once.
    void doPaint();

    //! Stage position to image pixel, clamped so the view stays on the image.
    IntegerPair transform(const CoordinateTriple &t) const;
    //! Image pixel to stage position, unclamped; z is 0.
    CoordinateTriple inverseTransform(const IntegerPair &p) const;
    double distance(IntegerPair a, IntegerPair b) const;
    double slope(IntegerPair a, IntegerPair b) const;
    double invSlope(IntegerPair a, IntegerPair b) const;

    //! The picture as last drawn, the widget's size.
    const QImage &buffer() const { return picture; }

    // The slide whose image and fiducials were last asked for.
    QString slide = QStringLiteral("");
    // 1 while the mapping comes from the current slide's scope file.
    int newFiducials = 0;
    // Names the scope file; written by the main window before slideChange().
    QString scope;
    int imageLoaded = 0;
    MyWebJPEG jpeg;
    // The whole-slide image as last received, with any dots burnt in.
    QImage image;
    // The stage position at the centre of the view.
    CoordinateTriple location;
    // Widget pixel of the last press, and the image pixel then at the centre.
    IntegerPair pressPos;
    IntegerPair pressCentre;
    MyHTTP newFidHttp;
    MyHTTP oldFidHttp;
    MyHTTP goodListHttp;
    MyHTTP badListHttp;
    // angle, spanX, spanY, slideWidth, slideHeight, originX, originY.
    SlideMapping mapping;
    // P1..P4 as last read from a fiducials file.
    IntegerPair fiducials[4];
    // Image pixels of the stacks of the last stack position list and bad list.
    QVector<IntegerPair> goodStacks;
    QVector<IntegerPair> badStacks;
    int dragging = 0;
    // The list mode and job or case of the last getGoodStack().
    QString listMode;
    QString listKey;

public slots:
    void slideChange(const QString &s);
    void setLocation(const CoordinateTriple &t);
    void loadFiducials();
    void loadStatus();
    void drawStack();
    void getGoodStack(QString mode, QString key);
    void getBadStack();

signals:
    // Declared for listeners of the view; nothing emits it.
    void locationChanged(CoordinateTriple &t);

protected slots:
    void loadImage(const QImage &img);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void showMessage(const QString &text);
    QVector<IntegerPair> readPositions(MyHTTP &channel) const;

    // The slide whose plain fiducials file was asked for last.
    QString plainFileSlide;
    QImage picture;
    // The picture shows a message instead of the state.
    bool holdsMessage = false;
};
