#include "imagewindow.h"

#include "ruler.h"

#include <QPaintEvent>
#include <QPainter>

void ImageWindow::paintEvent(QPaintEvent *event)
{
    // Most paints are for the controls below the ruler, which change on every
    // image of the timed load; the ruler's texts are not cheap to lay out.
    if (event->rect().intersects(Ruler::area))
        drawRuler();
}

void ImageWindow::drawRuler()
{
    // A widget can only be painted from its paint event; a call from anywhere
    // else asks for one.
    if (!testAttribute(Qt::WA_WState_InPaintEvent)) {
        update();
        return;
    }
    QPainter painter(this);
    Ruler::paint(painter, pixResX);
}
