#include "imagewindow.h"

#include "stackneighborwin.h"
#include "statwindow.h"
#include "veloriastack.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <memory>

namespace {

// Qt 6 reports highlighted(int) only while the list is open, and the stack
// widget hears of choices through highlighted(int) alone; so a choice made by
// the program or with the keyboard on the closed list is reported as
// highlighted too. A choice made in the open list was reported when it was
// highlighted.
void reportChoicesAsHighlighted(QComboBox *combo)
{
    auto lastReported = std::make_shared<int>(combo->currentIndex());
    QObject::connect(combo, &QComboBox::highlighted, combo,
        [lastReported](int index) { *lastReported = index; });
    QObject::connect(
        combo, &QComboBox::currentIndexChanged, combo, [combo, lastReported](int index) {
            if (index != *lastReported)
                emit combo->highlighted(index);
        });
}

} // namespace

ImageWindow::ImageWindow(QWidget *parent, const char *name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(QLatin1String(name ? name : "ImageWindow"));
    setModal(modal);
    setupUi(this);
    languageChange();
    resize(QSize(660, 641).expandedTo(minimumSizeHint()));

    connect(clearButton, &QToolButton::released, this, &ImageWindow::handleClearButton);
    connect(zerozButton, &QToolButton::released, this, &ImageWindow::handleZeroZButton);
    connect(
        clearSettingsButton, &QToolButton::clicked, this, &ImageWindow::handleClearSettingsButton);
    connect(loadButton, &QToolButton::clicked, this, &ImageWindow::handleLoadStackButton);
    connect(changeSettingsButton, &QToolButton::clicked, this, &ImageWindow::handleChangeButton);
    connect(changeDepthButton, &QToolButton::clicked, this, &ImageWindow::handleChangeDepthButton);
    connect(stackSlider, &QSlider::valueChanged, this, &ImageWindow::checkDepth);
    connect(stackSlider, &QSlider::valueChanged, this, &ImageWindow::updateZLabel);
    connect(neighborButton, &QToolButton::released, this, &ImageWindow::displayStackNeighbor);

    setTabOrder(stackSlider, zerozButton);
    setTabOrder(zerozButton, changeSettingsButton);
    setTabOrder(changeSettingsButton, clearButton);
    setTabOrder(clearButton, contrastCheck);
    setTabOrder(contrastCheck, channelCombo);
    setTabOrder(channelCombo, filterCombo);
    setTabOrder(filterCombo, clearSettingsButton);
    setTabOrder(clearSettingsButton, brightnessSlider);
    setTabOrder(brightnessSlider, invertCheck);
    setTabOrder(invertCheck, loadButton);

    init();
}

ImageWindow::~ImageWindow()
{
    destroy();
}

void ImageWindow::init()
{
    makeSettingsConnections();

    // Top-level windows of their own that outlive this one.
    statWindow = new StatWindow(nullptr, nullptr, false, {});
    neighborWindow = new StackNeighborWin(nullptr, nullptr, false, {});
    connect(veloriaStack, &VeloriaStack::sendStatList, statWindow, &StatWindow::setText);
    // The windows are never deleted, so a load under way when the program
    // quits is stopped here, before its helper threads could outlive main().
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ImageWindow::stopLoad);

    committedDepth = 1;
    for (QWidget *widget : countingModeWidgets())
        widget->hide();

    // Keys must reach the window (and so the stack widget's keyChar) unless a
    // slider or the contrast box uses them.
    const QList<QWidget *> unfocused { saveButton, clearButton, zerozButton, relZLabel,
        relZtextLabel, changeSettingsButton, invertCheck, brightnessSlider, brightnessLabel,
        loadButton, neighborButton, saveStackButton, filterCombo, channelCombo, clearSettingsButton,
        colorCombo, connectEndsCheck, changeDepthButton, depthFocusLabel };
    for (QWidget *widget : unfocused)
        widget->setFocusPolicy(Qt::NoFocus);

    changeSettingsButton->hide();
}

void ImageWindow::makeSettingsConnections()
{
    connect(contrastCheck, &QCheckBox::toggled, veloriaStack, &VeloriaStack::setContrast);
    connect(brightnessSlider, &QSlider::valueChanged, veloriaStack, &VeloriaStack::setBrightness);
    connect(invertCheck, &QCheckBox::toggled, veloriaStack, &VeloriaStack::setInvert);
    reportChoicesAsHighlighted(channelCombo);
    connect(channelCombo, &QComboBox::highlighted, veloriaStack, &VeloriaStack::setChannel);
    reportChoicesAsHighlighted(filterCombo);
    connect(filterCombo, &QComboBox::highlighted, veloriaStack, &VeloriaStack::setFilter);
    connect(
        clearSettingsButton, &QToolButton::clicked, veloriaStack, &VeloriaStack::restoreDefaults);
    connect(loadButton, &QToolButton::clicked, veloriaStack, &VeloriaStack::settingsDone);
    connect(saveStackButton, &QToolButton::clicked, veloriaStack, &VeloriaStack::saveStack);
    connect(saveButton, &QToolButton::clicked, veloriaStack, &VeloriaStack::saveImage);
    connect(depthSlider, &QSlider::valueChanged, veloriaStack, &VeloriaStack::previewDepth);
    reportChoicesAsHighlighted(colorCombo);
    connect(colorCombo, &QComboBox::highlighted, veloriaStack, &VeloriaStack::setPenColor);
    connect(connectEndsCheck, &QCheckBox::toggled, veloriaStack, &VeloriaStack::setConnectEnds);
    connect(this, &ImageWindow::pixRes, veloriaStack, &VeloriaStack::setPixRes);
}

void ImageWindow::destroy()
{
    veloriaStack->clearStack();
}

void ImageWindow::languageChange()
{
    retranslateUi(this);
}

QList<QWidget *> ImageWindow::settingsModeWidgets() const
{
    return { brightnessSlider, brightnessLabel, contrastCheck, invertCheck, channelCombo,
        filterCombo, clearSettingsButton, neighborButton, loadButton };
}

QList<QWidget *> ImageWindow::countingModeWidgets() const
{
    return { relZtextLabel, relZLabel, micronLabel, saveButton, saveStackButton, zerozButton,
        stackSlider, clearButton, depthLabel, depthFocusLabel, changeDepthButton, depthSlider,
        colorLabel, colorCombo, connectEndsCheck };
}

void ImageWindow::keyPressEvent(QKeyEvent *k)
{
    // Only the stack widget hears keys: Escape must not close the window, nor
    // Return press a button.
    const QString text = k->text();
    veloriaStack->keyChar = text.isEmpty() ? '\0' : text.at(0).toLatin1();
}

void ImageWindow::keyReleaseEvent(QKeyEvent *)
{
    veloriaStack->keyChar = 'a';
}
