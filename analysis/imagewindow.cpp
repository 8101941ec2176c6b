#include "imagewindow.h"

#include "veloriastack.h"

ImageWindow::ImageWindow(QWidget *parent, const char *name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(QLatin1String(name ? name : "ImageWindow"));
    setModal(modal);
    veloriaStack = new VeloriaStack(this, "veloriaStack");
}

void ImageWindow::loadTemp() {}
