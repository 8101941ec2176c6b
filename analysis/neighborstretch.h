#pragma once

#include <array>

class QImage;

// The contrast stretch of a neighbour tile: each colour channel is stretched
// on its own between its darkest and brightest well-populated levels.
namespace NeighborStretch {

struct Bounds {
    int low = 0;
    int high = 0;
    int range = 1; // high - low, or 1 where they are equal
};

using Histogram = std::array<int, 256>;

// Red, green and blue histograms over every pixel of image.
std::array<Histogram, 3> histograms(const QImage &image);

// A level bounds the stretch only when more than 50 pixels carry it; level 0
// never sets the low bound, and a bound without such a level is 0.
Bounds boundsOf(const Histogram &histogram);

// Stretches the pixels with x < maxWidth and y < maxHeight in place, clamped to
// 0..255 and written with alpha 255. image must be 32-bit RGB.
void stretch(QImage &image, const Bounds &red, const Bounds &green, const Bounds &blue,
    int maxWidth, int maxHeight);

} // namespace NeighborStretch
