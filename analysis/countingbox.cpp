/*
 * Places the counting box from its centre and the image size, and turns its edges into red and
 * green polylines bounded to drawLimit.
 */
#include "countingbox.h"

namespace {

QPoint drawable(qint64 x, qint64 y)
{
    const auto bound
        = [](qint64 v) { return int(qBound(-CountingBox::drawLimit, v, CountingBox::drawLimit)); };
    return QPoint(bound(x), bound(y));
}

} // namespace

// The offset is computed in 64 bits; for centre 320, width 640 and side 100, left = 320 + 270 -
// 320 = 270.
CountingBox::CountingBox(const IntegerPair &center, const IntegerPair &imageSize, int side)
    : left(center.first + (qint64(imageSize.first) - side) / 2 - imageSize.first / 2),
      top(center.second + (qint64(imageSize.second) - side) / 2 - imageSize.second / 2), side(side),
      imageHeight(imageSize.second)
{
}

QPolygon CountingBox::redLines() const
{
    QPolygon lines;
    lines << drawable(left, 0) << drawable(left, top + side) << drawable(left + side, top + side)
          << drawable(left + side, imageHeight);
    return lines;
}

QPolygon CountingBox::greenLines() const
{
    QPolygon lines;
    // Inset by one pixel at each end, so both corners stay red.
    lines << drawable(left + 1, top) << drawable(left + side, top)
          << drawable(left + side, top + side - 1);
    return lines;
}
