#include "imagewindow.h"

#include "ruler.h"

#include <QPainter>

void ImageWindow::paintEvent(QPaintEvent *)
{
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
