// The display buffers: their rebuild, the depth window and the counting box.
#include "veloriastack.h"

#include "countingbox.h"
#include "depthwindow.h"
#include "imagememory.h"
#include "orcomposition.h"
#include "pixelcopy.h"

#include <QPainter>

void VeloriaStack::refreshDisplay()
{
    if (!hasCurrentImage() || !dirty[currentIndex])
        return;
    QImage &display = displayPixmaps[currentIndex];
    const QImage &image = images[currentIndex];
    // A buffer with pixels of its own keeps them: the image is copied into
    // them, since fresh memory costs a page fault per page on its first touch.
    // Otherwise it shares the image's pixels until marks are drawn on top. The
    // counting box is drawn over the buffer by paintEvent(), so an image
    // without marks costs no copy of its own.
    if (!copyPixelsInto(display, image))
        display = ImageMemory::inRgb32(image);
    // Without memory for the buffer, or for marks on top of the image, it
    // shows what it can and stays dirty, so a later paint tries again.
    if (display.isNull() && !image.isNull())
        return;
    // ORing the layers one by one onto the image gives the same pixels as ORing
    // their mask onto it, without building the mask.
    if (marksWithin[currentIndex] || hasMarksWithin(depthOfField)) {
        if (!ImageMemory::makeWritable(display))
            return;
        orLayersInto(display, depthOfField);
    }
    dirty[currentIndex] = false;
}

QImage VeloriaStack::withCBox(const QImage &display)
{
    if (cboxShown != 1)
        return display;
    QImage composed = display;
    if (!ImageMemory::makeWritable(composed))
        return display;
    QPainter p(&composed);
    drawCBox(p);
    return composed;
}

void VeloriaStack::orLayersInto(QImage &target, int depth) const
{
    const DepthWindow window = depthWindow(currentIndex, depth, int(images.size()));
    for (int k = window.first; k <= window.last; ++k) {
        for (const QRect &ink : inkRects[k])
            orOnto(target, markLayers[k], ink);
    }
}

QImage VeloriaStack::createMask(int depth)
{
    // Null when no memory was to be had for it.
    QImage mask
        = ImageMemory::newImage(QSize(imageSize.first, imageSize.second), QImage::Format_RGB32);
    mask.fill(qRgb(0, 0, 0));
    if (hasCurrentImage())
        orLayersInto(mask, depth);
    return mask;
}

bool VeloriaStack::hasMarksWithin(int depth)
{
    if (!hasCurrentImage())
        return false;
    const DepthWindow window = depthWindow(currentIndex, depth, int(images.size()));
    for (int k = window.first; k <= window.last; ++k) {
        if (marksWithin[k])
            return true;
    }
    return false;
}

void VeloriaStack::changeDepth(int depth)
{
    depthOfField = depth;
    setAllDirty();
    doPaint();
}

void VeloriaStack::previewDepth(int depth)
{
    if (!hasCurrentImage())
        return;
    const int committed = depthOfField;
    dirty[currentIndex] = true;
    depthOfField = depth;
    doPaint();
    // The next repaint of this image goes back to the committed depth.
    dirty[currentIndex] = true;
    depthOfField = committed;
}

void VeloriaStack::resizeCBox(int side)
{
    cboxSize = side;
    setAllDirty();
    doPaint();
}

void VeloriaStack::setCBoxState(bool shown)
{
    cboxShown = shown ? 1 : 0;
    setAllDirty();
    doPaint();
}

void VeloriaStack::drawCBox(QPainter &p)
{
    const CountingBox box(cboxCenter, imageSize, cboxSize);
    p.setPen(QPen(Qt::red));
    p.drawPolyline(box.redLines());
    p.setPen(QPen(Qt::green));
    p.drawPolyline(box.greenLines());
}
