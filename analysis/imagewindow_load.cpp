#include "imagewindow.h"

#include "loadtargets.h"
#include "plainmessage.h"
#include "stackmemory.h"
#include "statwindow.h"
#include "veloriastack.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <new>

void ImageWindow::loadTemp()
{
    veloriaStack->clearStack();
    QString problem;
    if (StackFile::open(stackFile, veloriaStack->tempFile, &problem) && readStack()) {
        // Processed in a copy of its own: the load takes the decoded preview
        // for its image instead of decoding those bytes again.
        QImage shown = previewImage;
        if (veloriaStack->addImage(shown)) {
            connect(veloriaStack, &VeloriaStack::sendSettings, this, &ImageWindow::displayImages);
            show();
        } else {
            refuseForMemory();
        }
    } else if (!problem.isEmpty()) {
        refuseStack(problem);
    }
    statWindow->show();
}

// Reads the whole file, its header and index, the preview and the neighbour
// images, unless the images would take more memory than the machine can give.
// The file stays open for the timed load.
bool ImageWindow::readStack()
{
    stackBuffer = stackFile.readAll();
    stackLayout = StackFile::readLayout(stackBuffer, stackInfo);
    if (!stackLayout.ok) {
        refuseStack(stackLayout.error);
        return false;
    }
    // Before anything decodes: the headers alone tell what the images take.
    const QString memoryProblem = StackMemory::problem(stackBuffer, stackLayout);
    if (!memoryProblem.isEmpty()) {
        refuseStack(memoryProblem);
        return false;
    }
    stackCursor = stackLayout.imageDataStart;
    endOfStackData = stackLayout.endOfStackData;

    const int n = stackInfo.imageCount;
    stackSlider->setMaximum(n - 1);
    // Below four images n / 2 - 1 is under the slider's minimum of 1 and would
    // pull the minimum down with it; the depth of field stays at least 1.
    depthSlider->setMaximum(std::max(1, n / 2 - 1));

    previewImage = StackFile::decodePreview(stackBuffer, stackLayout);
    // The preview is one of the stack's images, so the others need a look only
    // when it does not decode.
    if (previewImage.isNull() && !anyImageDecodes()) {
        refuseStack(tr("none of its images decodes as JPEG"));
        return false;
    }
    if (stackLayout.hasNeighbors)
        neighborImages = StackFile::decodeNeighbors(stackBuffer, stackLayout, previewImage);
    return true;
}

bool ImageWindow::anyImageDecodes() const
{
    for (int j = 0; j < stackLayout.imageCount; ++j) {
        if (!StackFile::decodeImage(stackBuffer, stackLayout, j).isNull())
            return true;
    }
    return false;
}

void ImageWindow::refuseStack(const QString &reason)
{
    stackBuffer.clear();
    stackFile.close();
    show();
    showPlainMessage(this, QMessageBox::Warning, tr("Stack file not readable"),
        tr("The stack file %1 cannot be read: %2.")
            .arg(QDir::toNativeSeparators(veloriaStack->tempFile), reason));
}

// What the stack's images took is given back; the window stays, without them.
void ImageWindow::refuseForMemory()
{
    veloriaStack->clearStack();
    previewImage = QImage();
    neighborImages.clear();
    refuseStack(tr("not enough memory for the stack's images"));
}

void ImageWindow::displayImages(int b, int ch, bool c, int f, bool in)
{
    loadBrightness = b;
    loadChannel = ch;
    loadContrast = c;
    loadFilter = f;
    loadInvert = in;
    loadCounter = 0;
    lastDecodedIndex = -1;
    // The stack's images are the preview's size, as a rule; one that is not
    // gets pixels of its own.
    QVector<StackFile::ByteRange> ranges;
    for (int j = 0; j < stackInfo.imageCount; ++j)
        ranges.append(stackLayout.range(j));
    LoadTargets targets;
    if (previewImage.format() == QImage::Format_RGB32)
        targets = makeLoadTargets(stackBuffer, ranges, previewImage.size());
    else
        targets.images.resize(ranges.size());
    veloriaStack->setReferenceTarget(std::move(targets.referenceCopy));
    // The images decode on helper threads, ahead of the passes that add them;
    // each keeps the region's memory for as long as it lives.
    decodeAhead.start(stackBuffer, ranges, std::move(targets.images), loadContrast,
        { StackFile::previewIndex(stackInfo.imageCount), previewImage });
    loadTimer = new QTimer(this);
    connect(loadTimer, &QTimer::timeout, this, &ImageWindow::getSingleJPEG);
    loadTimer->start(0);
}

void ImageWindow::getSingleJPEG()
{
    const int n = stackInfo.imageCount;
    // Also ends a load that has no images at all.
    const bool last = loadCounter >= n - 1;
    if (loadCounter <= n - 1 && !addDecodedImage(loadCounter)) {
        abandonLoad();
        return;
    }
    if (last)
        finishLoad();
    else
        stackSlider->setValue(loadCounter);
    ++loadCounter;
}

// False when memory ran out for the image.
bool ImageWindow::addDecodedImage(int index)
{
    // Bytes that do not decode leave the previous image in place, which is
    // added again: the stack widget shares its processed pixels, so a file
    // of many damaged images costs no memory per repeat.
    std::optional<ContrastStretch> stretch;
    bool outOfMemory = false;
    QImage image = decodeAhead.take(index, &stretch, &outOfMemory);
    if (outOfMemory)
        return false;
    if (image.isNull() && lastDecodedIndex >= 0) {
        veloriaStack->addLastImageAgain();
        return true;
    }
    if (!image.isNull())
        lastDecodedIndex = index;
    // The only reference, so the processing writes into the decoded pixels.
    try {
        return veloriaStack->addImage(image, loadBrightness, loadChannel, loadContrast, loadFilter,
            loadInvert, stretch ? &*stretch : nullptr);
    } catch (const std::bad_alloc &) {
        // The stack's lists could not grow; the stack is given up whole.
        return false;
    }
}

// A load that ran out of memory stops, gives back what it decoded and says so.
void ImageWindow::abandonLoad()
{
    stopLoad();
    loadCounter = 0;
    refuseForMemory();
}

// Also when the application quits: the window lives on, its helpers do not.
void ImageWindow::stopLoad()
{
    if (loadTimer)
        loadTimer->stop();
    decodeAhead.stop();
    // Not taken when no image decoded, and it would keep the region mapped.
    veloriaStack->setReferenceTarget(QImage());
}

void ImageWindow::finishLoad()
{
    stopLoad();
    stackBuffer = QByteArray();
    stackFile.close();
    connect(stackSlider, &QSlider::valueChanged, veloriaStack, &VeloriaStack::displayImage,
        Qt::UniqueConnection);
    stackSlider->setValue(0);
    relZLabel->setText(QStringLiteral("0.0"));
    veloriaStack->zZero = stackInfo.zPositions.value(0);
    emit infoFromStack(stackInfo);
    emit pixRes(stackInfo.pixResX, stackInfo.pixResY);
    loadCounter = 0;
}
