// Adding images, the display settings and the resets.
#include "veloriastack.h"

#include "imageprocessing.h"
#include "pixelcopy.h"

#include <utility>

bool VeloriaStack::addImage(QImage &image)
{
    return addImageStretched(image, nullptr);
}

bool VeloriaStack::addImage(QImage &image, int brightness, int channel, bool contrast, int filter,
    bool invert, const ContrastStretch *stretch)
{
    setDisplayProperties(brightness, channel, contrast, filter, invert);
    return addImageStretched(image, stretch);
}

bool VeloriaStack::addImageStretched(QImage &image, const ContrastStretch *stretch)
{
    // A null image (bytes that did not decode) cannot give the stack its size:
    // the first image that decodes does, or the layers would be null.
    const bool sizesStack = imageSize == IntegerPair(-1, -1) && !image.isNull();
    QImage reference;
    if (sizesStack) {
        // Copied into the target where it fits; otherwise shared until the
        // processing writes to the image, which then gets pixels of its own.
        reference = std::exchange(referenceTarget, QImage());
        if (!copyPixelsInto(reference, image))
            reference = image;
    }
    if (!processImage(image, stretch))
        return false;
    if (sizesStack) {
        // Every layer shares this black image until it is drawn on.
        const QImage layer = blankLayer(image.size());
        if (layer.isNull())
            return false;
        imageSize = IntegerPair(image.width(), image.height());
        cboxCenter = IntegerPair(image.width() / 2, image.height() / 2);
        referenceImage = std::move(reference);
        sizeEarlierLayers(layer);
    }
    appendImage(image);
    return true;
}

void VeloriaStack::setReferenceTarget(QImage target)
{
    referenceTarget = std::move(target);
}

void VeloriaStack::addLastImageAgain()
{
    if (images.isEmpty())
        return;
    // The same bytes with the same settings process to the same pixels, so
    // the repeat shares the earlier image's instead of holding a copy.
    appendImage(images.constLast());
}

void VeloriaStack::appendImage(const QImage &image)
{
    images.append(image);
    markLayers.append(blankLayer());
    displayPixmaps.append(blankLayer());
    dirty.append(true);
    marksWithin.append(false);
    marksPerImage.append(0);
    inkRects.append(QRegion());
    displayImage(int(images.size()) - 1);
}

// The images added before the size was known got null layers; marks made on
// them must show too.
void VeloriaStack::sizeEarlierLayers(const QImage &layer)
{
    for (qsizetype k = 0; k < markLayers.size(); ++k) {
        markLayers[k] = layer;
        displayPixmaps[k] = layer;
    }
}

bool VeloriaStack::displayImage(int index)
{
    if (index < 0 || index >= images.size())
        return false;
    currentIndex = index;
    doPaint();
    return true;
}

bool VeloriaStack::processImage(QImage &image, const ContrastStretch *stretch)
{
    return ::processImage(
        image, DisplaySettings { brightness, channel, contrast, filter, invert }, stretch);
}

void VeloriaStack::reprocessCurrent()
{
    if (!hasCurrentImage())
        return;
    // Always from the unprocessed first image, so settings never pile up; the
    // processing detaches (or converts) the shared copy before writing to it.
    QImage image = referenceImage;
    // Without memory for the new pixels the image keeps its last settings.
    if (!processImage(image))
        return;
    images[currentIndex] = image;
    dirty[currentIndex] = true;
    doPaint();
}

void VeloriaStack::setBrightness(int value)
{
    brightness = value;
    reprocessCurrent();
}

void VeloriaStack::setChannel(int value)
{
    channel = value;
    reprocessCurrent();
}

void VeloriaStack::setContrast(bool on)
{
    contrast = on ? 1 : 0;
    reprocessCurrent();
}

void VeloriaStack::setFilter(int value)
{
    filter = value;
    reprocessCurrent();
}

void VeloriaStack::setInvert(bool on)
{
    invert = on ? 1 : 0;
    reprocessCurrent();
}

void VeloriaStack::setDisplayProperties(
    int brightness, int channel, bool contrast, int filter, bool invert)
{
    this->brightness = brightness;
    this->channel = channel;
    this->contrast = contrast ? 1 : 0;
    this->filter = filter;
    this->invert = invert ? 1 : 0;
}

void VeloriaStack::restoreDefaults()
{
    // Unlike construction and clearStack(), the user's "Clear" leaves the
    // contrast stretch off.
    invert = 0;
    brightness = 100;
    filter = 0;
    channel = 0;
    contrast = 0;
}

void VeloriaStack::settingsDone()
{
    emit sendSettings(brightness, channel, contrast != 0, filter, invert != 0);
    clearStack();
}

void VeloriaStack::clearStack()
{
    images.clear();
    markLayers.clear();
    displayPixmaps.clear();
    dirty.clear();
    marksWithin.clear();
    marksPerImage.clear();
    inkRects.clear();
    strokeTrace.clear();
    // The black layer stays: the next stack has the same size as a rule, and
    // a fresh one would be allocated and filled while its images load. So
    // does a reference target, which the load sets before this clear.
    referenceImage = QImage();
    cboxSize = 150;
    depthOfField = 1;
    imageSize = IntegerPair(-1, -1);
    brightness = 100;
    stackSize = 0;
    currentIndex = -1;
    markCount = 0;
    cboxShown = 1;
    filter = 0;
    channel = 0;
    contrast = 1;
    invert = 0;
}
