#include "neighborstretch.h"

#include <QImage>

#include <algorithm>

namespace NeighborStretch {

namespace {

int stretched(int value, const Bounds &bounds)
{
    // Integer division truncates toward zero before the clamp.
    return std::clamp(bounds.stretched(value), 0, 255);
}

} // namespace

std::array<Histogram, 3> histograms(const QImage &image)
{
    std::array<Histogram, 3> result {};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ++result[0][qRed(pixel)];
            ++result[1][qGreen(pixel)];
            ++result[2][qBlue(pixel)];
        }
    }
    return result;
}

void stretch(QImage &image, const Bounds &red, const Bounds &green, const Bounds &blue,
    int maxWidth, int maxHeight)
{
    const int width = std::min(image.width(), maxWidth);
    const int height = std::min(image.height(), maxHeight);
    // A shared image is detached here once; without memory for that it is
    // null, and left alone.
    uchar *pixels = height > 0 ? image.bits() : nullptr;
    if (!pixels)
        return;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(pixels + qsizetype(y) * image.bytesPerLine());
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            line[x] = qRgb(stretched(qRed(pixel), red), stretched(qGreen(pixel), green),
                stretched(qBlue(pixel), blue));
        }
    }
}

} // namespace NeighborStretch
