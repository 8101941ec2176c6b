#include "imagewindow.h"

#include "statwindow.h"
#include "veloriastack.h"

void ImageWindow::handleClearButton()
{
    veloriaStack->clearMarks();
    statWindow->clearList();
    emit countChanged(0);
}

// Images without a z position (no stack was read) leave the label and the
// relative zero as they are.
void ImageWindow::handleZeroZButton()
{
    const int s = stackSlider->value();
    if (s < 0 || s >= stackInfo.zPositions.size())
        return;
    veloriaStack->zZero = stackInfo.zPositions.at(s);
    relZLabel->setText(QStringLiteral("0.0"));
}

void ImageWindow::updateZLabel(int n)
{
    if (n < 0 || n >= stackInfo.zPositions.size())
        return;
    // Stage units are tenths of a micrometre.
    const float relative = (stackInfo.zPositions.at(n) - veloriaStack->zZero) / 10.0f;
    relZLabel->setText(QString::number(relative, 'f', 2));
}

void ImageWindow::handleChangeDepthButton()
{
    committedDepth = depthSlider->value();
    depthFocusLabel->setText(QString::number(committedDepth));
    veloriaStack->changeDepth(committedDepth);
}

// Moving the depth slider only previews; stepping to another image goes back
// to the committed depth.
void ImageWindow::checkDepth()
{
    if (depthSlider->value() != committedDepth)
        depthSlider->setValue(committedDepth);
}
