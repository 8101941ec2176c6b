#pragma once

#include "integerpair.h"

#include <QPolygon>
#include <QtGlobal>

/**
 * Where the counting box of side @c side lies on an image of @c imageSize with
 * its centre at @c center. The box is drawn as two polylines: red for the left
 * edge (extended to the top of the image), the bottom edge and the extension
 * of the right edge to the bottom; green for the top and right edges, stopping
 * one pixel short of the red ones so that both corners stay red.
 *
 * The edges are computed in 64 bits, so any int side gives a defined box; the
 * polylines bound their coordinates to drawLimit, far outside any image, which
 * leaves the pixels they cover on the image unchanged.
 */
struct CountingBox {
    CountingBox(const IntegerPair &center, const IntegerPair &imageSize, int side);

    // Qt's raster engine works in single-precision floats, which hold every
    // integer up to 2^24 exactly.
    static constexpr qint64 drawLimit = qint64(1) << 24;

    qint64 left = 0;
    qint64 top = 0;
    qint64 side = 0;
    qint64 imageHeight = 0;

    QPolygon redLines() const;
    QPolygon greenLines() const;
};
