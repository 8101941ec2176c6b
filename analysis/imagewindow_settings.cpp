/*
 * Switches the window between settings mode and counting mode by hiding one widget list and
 * showing the other, puts the five display controls back to their defaults, and opens the
 * neighbour window over the stack's neighbour images.
 */
#include "imagewindow.h"

#include "plainmessage.h"
#include "stackneighborwin.h"
#include "veloriastack.h"

void ImageWindow::handleLoadStackButton()
{
    for (QWidget *widget : settingsModeWidgets())
        widget->hide();
    for (QWidget *widget : countingModeWidgets())
        widget->show();
    stackSlider->setFocus();
    veloriaStack->countingMode = 1;
}

void ImageWindow::handleClearSettingsButton()
{
    resetSettingsControls();
}

// Each control that changes tells the stack widget through its connection, in
// this order; one that already shows its default tells it nothing.
void ImageWindow::resetSettingsControls()
{
    contrastCheck->setChecked(false);
    invertCheck->setChecked(false);
    filterCombo->setCurrentIndex(0);
    channelCombo->setCurrentIndex(0);
    brightnessSlider->setValue(100);
}

void ImageWindow::handleChangeButton()
{
    // The middle image of the stack: with 41 images, index 20.
    veloriaStack->displayImage(stackInfo.imageCount / 2);
    resetSettingsControls();
    for (QWidget *widget : settingsModeWidgets())
        widget->show();
    for (QWidget *widget : countingModeWidgets())
        widget->hide();
    changeSettingsButton->hide();
}

void ImageWindow::displayStackNeighbor()
{
    // Stays empty unless the stack that was read carried neighbour images.
    if (neighborImages.isEmpty()) {
        showPlainMessage(
            this, QMessageBox::Warning, tr("Neighbor Not Found"), tr("No neighbor images exist"));
        return;
    }
    neighborWindow->show();
    neighborWindow->updateImage(neighborImages);
}
