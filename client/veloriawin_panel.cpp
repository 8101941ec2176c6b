// The stack information panel, Analyze and the counting-box controls.

#include "imagewindow.h"
#include "locallist.h"
#include "panelformat.h"
#include "plainlabel.h"
#include "stackfile.h"
#include "stackname.h"
#include "veloriastack.h"
#include "veloriawin.h"
#include "windowcaption.h"

#include <QFile>

namespace {

// Both counting-box fields from the newest window's box side.
void showBoxSide(VeloriaWin &win)
{
    const int side = win.imageWindow->veloriaStack->cboxSize;
    win.micronCBoxEdit->setText(PanelFormat::boxMicrons(side, win.stackInfo.pixResX));
    win.pixelCBoxEdit->setText(QString::number(side));
}

// The panel lines both readers refresh.
void showHeader(VeloriaWin &win)
{
    const StackInfo &info = win.stackInfo;
    setPlainText(win.slideLabel, info.slideName);
    win.prxLabel->setText(PanelFormat::pixelResolution(info.pixResX));
    win.pryLabel->setText(PanelFormat::pixelResolution(info.pixResY));
    win.xLabel->setText(PanelFormat::stagePosition(info.xPos));
    win.yLabel->setText(PanelFormat::stagePosition(info.yPos));
}

QString stackFilePath(const QDir &stacksDir, const QString &name)
{
    return stacksDir.absolutePath() + QLatin1Char('/') + name;
}

} // namespace

void VeloriaWin::setSomeInfoFromStack()
{
    const QTreeWidgetItem *item = LocalList::selectedItem(clientstackListView);
    if (!item)
        return;
    const QString name = item->text(0);
    QFile file;
    // Names come from the local jobs file, which anyone may have edited; only
    // the first block is read, so a file of any size shows its header.
    if (StackName::isSafeFileName(name)
        && StackFile::openHeader(file, stackFilePath(stacksDir, name))) {
        const QByteArray header = file.read(StackFile::HeaderBlockSize);
        // The record's size is an int: a larger file counts as the largest.
        stackInfo.fileSize = int(qMin(file.size(), StackFile::MaxFileSize));
        StackFile::scanHeader(header.constData(), header.size(), stackInfo);
        file.close();
    }
    showBoxSide(*this);
    showHeader(*this);
    setPlainText(imageInfo, PanelFormat::stackDescription(stackInfo));
}

void VeloriaWin::setInfoFromStack(StackInfo si)
{
    statusLabel->setText(tr("Getting info from stack..."));
    stackInfo = si;
    // The newest window's box and count, whichever window sent the record.
    showBoxSide(*this);
    numCountLabel->setText(QString::number(imageWindow->veloriaStack->markCount));
    showHeader(*this);
    zLabel->setText(PanelFormat::tissueTop(stackInfo.zPositions.value(0)));
}

void VeloriaWin::handleCountButton()
{
    const QTreeWidgetItem *item = LocalList::selectedItem(clientstackListView);
    if (!item || item->childCount() > 0 || !StackName::isSafeFileName(item->text(0))) {
        statusLabel->setText(tr("Cannot analyze... there is no stack selected."));
        return;
    }
    const QString name = item->text(0);
    const QString path = stackFilePath(stacksDir, name);
    changeButton->setEnabled(true);
    pixelCBoxEdit->setText(QStringLiteral("150"));
    updateMMEdit();

    // Earlier windows stay open and connected; only the newest is held here.
    imageWindow = new ImageWindow(nullptr, nullptr, false, {});
    connect(imageWindow, &ImageWindow::infoFromStack, this, &VeloriaWin::setInfoFromStack);
    connect(imageWindow, &ImageWindow::countChanged, this, &VeloriaWin::updateCount);
    connect(imageWindow->veloriaStack, &VeloriaStack::countChanged, this, &VeloriaWin::updateCount);
    imageWindow->pixResX = stackInfo.pixResX;
    imageWindow->pixResY = stackInfo.pixResY;
    imageWindow->veloriaStack->tempFile = path;
    imageWindow->veloriaStack->stackName = name;
    imageWindow->setWindowTitle(versionCaption() + QStringLiteral(" - ") + path);
    imageWindow->loadTemp();
    imageWindow->show();
}

void VeloriaWin::handleCBoxButton(bool state)
{
    imageWindow->veloriaStack->setCBoxState(state);
}

void VeloriaWin::handleChangeButton()
{
    bool ok = false;
    int side = pixelCBoxEdit->text().toInt(&ok, 10);
    VeloriaStack *stack = imageWindow->veloriaStack;
    if (side == stack->cboxSize) {
        // The pixel field is as the box is, so the micrometre field holds the input.
        updatePixEdit();
        side = pixelCBoxEdit->text().toInt(&ok, 10);
    } else {
        updateMMEdit();
    }
    if (ok)
        stack->resizeCBox(side);
}

void VeloriaWin::updateMMEdit()
{
    bool ok = false;
    const float pixels = pixelCBoxEdit->text().toFloat(&ok);
    if (ok)
        micronCBoxEdit->setText(PanelFormat::boxMicrons(pixels, stackInfo.pixResX));
}

void VeloriaWin::updatePixEdit()
{
    bool ok = false;
    const float microns = micronCBoxEdit->text().toFloat(&ok);
    if (!ok)
        return;
    if (const std::optional<int> pixels = PanelFormat::boxPixels(microns, stackInfo.pixResX))
        pixelCBoxEdit->setText(QString::number(*pixels));
}

void VeloriaWin::updateCount(int count)
{
    numCountLabel->setText(QString::number(count));
}
