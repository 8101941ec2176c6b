/*
 * Gives one tile its own contrast-stretched picture. setImage() keeps a copy of the image, derives
 * red, green and blue stretch bounds from the copy's histograms, and stores them in the widget's
 * fields. filterOnScreen() then stretches an RGB32 copy in place over the stretchWidth by
 * stretchHeight corner. paintEvent() draws that copy scaled to the tile, with the tile number in
 * red on top.
 */
#include "stackneighborview.h"

#include "neighborstretch.h"

#include <QDebug>
#include <QPainter>

namespace {

// Narrower images are thumbnails or missing; stretching them shows nothing useful.
constexpr int minStretchWidth = 160;
// The middle of the nine tiles that StackNeighborWin numbers 1 to 9, row by row.
constexpr int centreTile = 5;

// Both branches return an image of its own, so stretching it in place never alters the caller's
// pixels.
QImage rgb32Copy(const QImage &image)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        return image.copy();
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace

StackNeighborView::StackNeighborView(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QLatin1String(name ? name : "StackNeighborView"));
}

void StackNeighborView::setImage(QImage &image)
{
    sourceImage = image.copy();
    const auto histograms = NeighborStretch::histograms(sourceImage);
    const StretchBounds red = stretchBounds(histograms[0]);
    const StretchBounds green = stretchBounds(histograms[1]);
    const StretchBounds blue = stretchBounds(histograms[2]);
    lowR = red.low;
    highR = red.high;
    rangeR = red.range;
    lowG = green.low;
    highG = green.high;
    rangeG = green.range;
    lowB = blue.low;
    highB = blue.high;
    rangeB = blue.range;
    shownImage = rgb32Copy(image);
    filterOnScreen();
    doPaint();
}

void StackNeighborView::filterOnScreen()
{
    // The bounds are still stored, so a later call to filterOnScreen() on a wider image uses them.
    if (shownImage.width() < minStretchWidth) {
        qDebug("Neighbor image narrower than 160 pixels: shown without contrast stretch");
        return;
    }
    NeighborStretch::stretch(shownImage, { lowR, highR, rangeR }, { lowG, highG, rangeG },
        { lowB, highB, rangeB }, stretchWidth, stretchHeight);
}

void StackNeighborView::doPaint()
{
    // repaint() paints before returning, unlike update(), so the tile shows its new image as soon
    // as setImage() ends.
    repaint();
}

void StackNeighborView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A null image leaves the background bare, but the number is still drawn.
    if (!shownImage.isNull())
        painter.drawImage(rect(), shownImage);
    painter.setPen(Qt::red);
    painter.drawText(80, 60, QString::number(tileNumber));
    if (tileNumber == centreTile)
        painter.drawText(40, 100, tr("Current stack"));
}
