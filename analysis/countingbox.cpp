#include "countingbox.h"

CountingBox::CountingBox(const IntegerPair &center, const IntegerPair &imageSize, int side)
    : left(center.first + (imageSize.first - side) / 2 - imageSize.first / 2),
      top(center.second + (imageSize.second - side) / 2 - imageSize.second / 2), side(side),
      imageHeight(imageSize.second)
{
}

QPolygon CountingBox::redLines() const
{
    QPolygon lines;
    lines << QPoint(left, 0) << QPoint(left, top + side) << QPoint(left + side, top + side)
          << QPoint(left + side, imageHeight);
    return lines;
}

QPolygon CountingBox::greenLines() const
{
    QPolygon lines;
    lines << QPoint(left + 1, top) << QPoint(left + side, top)
          << QPoint(left + side, top + side - 1);
    return lines;
}
