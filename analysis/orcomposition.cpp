#include "orcomposition.h"

#include <QImage>
#include <QRect>

void orOnto(QImage &target, const QImage &layer, const QRect &area)
{
    const QRect cut = area & target.rect() & layer.rect();
    if (cut.isEmpty())
        return;
    // A shared target is detached here once; without memory for that it is
    // null, and left alone.
    uchar *pixels = target.bits();
    if (!pixels)
        return;
    const int left = cut.left();
    const int width = cut.width();
    for (int y = cut.top(); y <= cut.bottom(); ++y) {
        QRgb *to = reinterpret_cast<QRgb *>(pixels + qsizetype(y) * target.bytesPerLine()) + left;
        const QRgb *from = reinterpret_cast<const QRgb *>(layer.constScanLine(y)) + left;
        for (int x = 0; x < width; ++x)
            to[x] |= from[x];
    }
}
