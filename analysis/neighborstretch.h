#pragma once

#include "imageprocessing.h"

#include <array>

class QImage;

// The contrast stretch of a neighbour tile: each colour channel is stretched
// on its own between its darkest and brightest well-populated levels.
namespace NeighborStretch {

// The bounds follow the stack widget's rule (stretchBounds()).
using Bounds = StretchBounds;
using Histogram = LevelHistogram;

// Red, green and blue histograms over every pixel of image.
std::array<Histogram, 3> histograms(const QImage &image);

// Stretches the pixels with x < maxWidth and y < maxHeight in place, clamped to
// 0..255 and written with alpha 255. image must be 32-bit RGB; a shared one
// that finds no memory for pixels of its own is left null.
void stretch(QImage &image, const Bounds &red, const Bounds &green, const Bounds &blue,
    int maxWidth, int maxHeight);

} // namespace NeighborStretch
