#include "veloriastack.h"

#include "imagememory.h"

#include <QPaintEvent>
#include <QPainter>

VeloriaStack::VeloriaStack(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QLatin1String(name ? name : "VeloriaStack"));
    // paintEvent() covers the whole widget itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

VeloriaStack::~VeloriaStack() = default;

int VeloriaStack::getCurrentIndex()
{
    return currentIndex;
}

int VeloriaStack::getStackSize()
{
    return stackSize;
}

bool VeloriaStack::hasCurrentImage() const
{
    return currentIndex >= 0 && currentIndex < images.size();
}

void VeloriaStack::setAllDirty()
{
    dirty.fill(true);
}

QImage VeloriaStack::blankLayer()
{
    return blankLayer(QSize(imageSize.first, imageSize.second));
}

// One black image shared by every untouched layer; drawing on a layer
// detaches it. Null while the size is unknown or when no memory was to be had.
QImage VeloriaStack::blankLayer(const QSize &size)
{
    if (size.isEmpty())
        return QImage();
    if (blank.size() != size) {
        QImage black = ImageMemory::newImage(size, QImage::Format_RGB32);
        if (black.isNull())
            return QImage();
        black.fill(qRgb(0, 0, 0));
        blank = std::move(black);
    }
    return blank;
}

void VeloriaStack::doPaint()
{
    if (!hasCurrentImage())
        return;
    refreshDisplay();
    // The buffer covers the trace of the last stroke, as painting over it did.
    strokeTrace.clear();
    repaint();
}

void VeloriaStack::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    if (!hasCurrentImage()) {
        p.fillRect(e->rect(), palette().window());
        return;
    }
    refreshDisplay();
    const QImage &display = displayPixmaps[currentIndex];
    // Pixel for pixel, the box drawn on the widget covers what it would cover
    // drawn on the buffer; a scaled buffer needs it drawn on before scaling.
    if (display.isNull()) {
        // An image that did not decode shows as the empty widget, with the box
        // where the stack's other images have it.
        p.fillRect(rect(), palette().window());
        if (cboxShown == 1)
            drawCBox(p);
    } else if (display.size() == size() && devicePixelRatioF() == 1.0) {
        p.drawImage(QPoint(0, 0), display);
        if (cboxShown == 1)
            drawCBox(p);
    } else {
        p.drawImage(rect(), withCBox(display));
    }
    if (!strokeTrace.isEmpty()) {
        p.setPen(QPen());
        p.drawLines(strokeTrace);
    }
}
