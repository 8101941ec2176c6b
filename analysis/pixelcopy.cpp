/*
 * Copies RGB32 pixels row by row into the buffer a target already holds.
 */
#include "pixelcopy.h"

#include <QImage>

#include <cstring>

bool copyPixelsInto(QImage &target, const QImage &image)
{
    // A detached target lets bits() below write without allocating a copy; shared bits would copy
    // the pixels onto themselves.
    if (!target.isDetached() || target.format() != QImage::Format_RGB32
        || image.format() != QImage::Format_RGB32 || target.size() != image.size()
        || target.constBits() == image.constBits())
        return false;
    uchar *to = target.bits();
    const uchar *from = image.constBits();
    const auto rowBytes = std::size_t(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(to + qsizetype(y) * target.bytesPerLine(),
            from + qsizetype(y) * image.bytesPerLine(), rowBytes);
    return true;
}
