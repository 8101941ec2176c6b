#include "imagememory.h"

#include <QSize>

#include <sys/mman.h>

#include <atomic>
#include <utility>

namespace ImageMemory {

namespace {

std::atomic<int> allocationsLeft { -1 }; // negative: no limit

} // namespace

bool allocationAllowed()
{
    int left = allocationsLeft.load();
    while (left > 0 && !allocationsLeft.compare_exchange_weak(left, left - 1)) { }
    return left != 0;
}

void setAllocationsForTests(int count)
{
    allocationsLeft.store(count < 0 ? -1 : count);
}

QImage newImage(const QSize &size, QImage::Format format)
{
    if (!allocationAllowed())
        return QImage();
    return QImage(size, format);
}

QImage inRgb32(const QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB32)
        return image;
    if (!allocationAllowed())
        return QImage();
    return image.convertToFormat(QImage::Format_RGB32);
}

bool makeWritable(QImage &image)
{
    if (image.isNull())
        return false;
    if (!image.isDetached()) {
        if (!allocationAllowed())
            return false;
        QImage own = image.copy();
        if (own.isNull())
            return false;
        image = std::move(own);
    }
    // Pixels the image only borrows read-only are copied here, and that copy
    // can fail too; the image is then null.
    return image.bits() != nullptr;
}

bool hasRoomFor(qint64 bytes)
{
    if (bytes <= 0)
        return true;
    // Mapped and unmapped at once, never touched: the address space is what
    // runs out under a limit, and malloc() would move its own thresholds.
    void *probe = mmap(
        nullptr, std::size_t(bytes), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    munmap(probe, std::size_t(bytes));
    return true;
}

} // namespace ImageMemory
