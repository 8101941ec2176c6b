#pragma once

#include "areafinder.h"
#include "imageprocessing.h"
#include "integerpair.h"

#include <QImage>
#include <QLine>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;
class QPainter;

/**
 * The stack display and marking widget of the analysis window.
 *
 * Holds the processed images of one stack with one mark layer and one cached
 * display buffer per image, all QImage in Format_RGB32. A display buffer is the
 * image with the OR of the mark layers of its depth window on top (it shares the
 * image's pixels while there are none); it is rebuilt only when its dirty flag
 * is set. The counting box is drawn over the buffer whenever it is painted, so
 * it is never part of a buffer, a layer or an image. Mouse strokes on the
 * current image become marks; closed strokes are measured by areaFinder.
 *
 * The analysis window and the main window read and write many of the fields
 * directly (cboxSize, markCount, tempFile, stackName, stackSize, keyChar,
 * zZero, countingMode, ...), and the tests look at the per-image vectors, so
 * the fields are public.
 */
class VeloriaStack : public QWidget {
    Q_OBJECT
public:
    explicit VeloriaStack(QWidget *parent = nullptr, const char *name = nullptr);
    ~VeloriaStack() override;

    int cboxShown = 0; // shown from the first clearStack() on
    int invert = 0;
    int contrast = 1;
    int filter = 0;
    int channel = 0;
    int brightness = 100;
    IntegerPair strokeStart;
    IntegerPair lastPoint;
    IntegerPair cboxCenter; // image pixels
    IntegerPair imageSize { -1, -1 };
    int cboxSize = 150;
    int stackSize = 0; // as the server reported it; only stored
    int markCount = 0;
    float zZero = 0.0f; // stage units; the analysis window's own
    char keyChar = '\0'; // written by the analysis window; 'c' moves the counting box
    QString tempFile;
    QString stackName { QLatin1String("") };
    QString penColor { QStringLiteral("white") };
    AreaFinder areaFinder;
    QStringList statList; // sorted by character codes
    int countingMode = 0;
    // Per-image vectors, one entry per image in stack order.
    QList<QImage> images;
    QList<QImage> markLayers;
    QList<QImage> displayPixmaps;
    QList<bool> dirty;
    QList<bool> marksWithin;
    QList<int> marksPerImage;
    QImage referenceImage; // unprocessed copy of the first image added
    int currentIndex = -1;
    int depthOfField = 1;
    int connectEnds = 1;

public slots:
    /**
     * Processes image, appends it and shows it. False when no memory was to
     * be had for its pixels, its layers or its unprocessed copy: the image is
     * then not in the stack.
     */
    bool addImage(QImage &image);
    /**
     * addImage() under these display settings; stretch, when given, is the
     * image's contrastStretch(), worked out already.
     */
    bool addImage(QImage &image, int brightness, int channel, bool contrast, int filter,
        bool invert, const ContrastStretch *stretch = nullptr);
    /**
     * Pixels for the unprocessed copy kept of the next first image added:
     * written into when they are RGB32 of its size and held alone, and
     * dropped with that image either way. Pixels faulted in already cost the
     * copy no page faults, as a fresh copy's would.
     */
    void setReferenceTarget(QImage target);
    /** Adds the last image once more, as bytes that do not decode do. */
    void addLastImageAgain();
    bool displayImage(int index);
    bool processImage(QImage &image, const ContrastStretch *stretch = nullptr);
    void setBrightness(int value);
    void setChannel(int value);
    void setContrast(bool on);
    void setFilter(int value);
    void setInvert(bool on);
    void setDisplayProperties(int brightness, int channel, bool contrast, int filter, bool invert);
    void restoreDefaults();
    void settingsDone();
    void clearStack();
    bool saveImage();
    void saveStack();
    QImage createMask(int depth);
    void changeDepth(int depth);
    void previewDepth(int depth);
    void resizeCBox(int side);
    void setPenColor(int index);
    void setConnectEnds(bool on);
    void setPixRes(float x, float y);

signals:
    void countChanged(int count);
    void sendSettings(int brightness, int channel, bool contrast, int filter, bool invert);
    void sendStatList(QStringList entries);

public:
    void clearMarks();
    void setCBoxState(bool shown);
    void doPaint();
    bool hasMarksWithin(int depth);
    void drawCBox(QPainter &p);
    int getCurrentIndex();
    int getStackSize();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool hasCurrentImage() const;
    bool inCBoxMode() const;
    void reprocessCurrent();
    bool addImageStretched(QImage &image, const ContrastStretch *stretch);
    void setAllDirty();
    QImage blankLayer();
    QImage blankLayer(const QSize &size);
    void sizeEarlierLayers(const QImage &layer);
    void appendImage(const QImage &image);
    void refreshDisplay();
    QImage withCBox(const QImage &display);
    void orLayersInto(QImage &target, int depth) const;
    void drawLineOnLayer(const QColor &color, const QLine &line);
    void drawLabelOnLayer(const QColor &color, const QPoint &baseline, const QString &label);
    QColor penAt(const QPoint &pos) const;
    bool layerTakesStroke();
    void finishMark(const QPoint &pos);
    void moveCBox(const QPoint &pos);

    // Where each mark layer has been drawn on since it was last black, so the
    // OR composition can skip the black rest of the layer. A region, not one
    // bounding rectangle: marks spread over the image leave most of it black.
    QList<QRegion> inkRects;
    QImage blank;
    QImage referenceTarget;
    // The black trace of the stroke being dragged; it lasts until the next doPaint().
    QList<QLine> strokeTrace;
    // The current stroke found no memory for its layer and draws nothing.
    bool strokeRefused = false;
};
