#pragma once

#include "integerpair.h"

#include <QPolygon>

/**
 * Where the counting box of side @c side lies on an image of @c imageSize with
 * its centre at @c center. The box is drawn as two polylines: red for the left
 * edge (extended to the top of the image), the bottom edge and the extension
 * of the right edge to the bottom; green for the top and right edges, stopping
 * one pixel short of the red ones so that both corners stay red.
 */
struct CountingBox {
    CountingBox(const IntegerPair &center, const IntegerPair &imageSize, int side);

    int left = 0;
    int top = 0;
    int side = 0;
    int imageHeight = 0;

    QPolygon redLines() const;
    QPolygon greenLines() const;
};
