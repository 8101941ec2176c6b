#include "wholeslide.h"

QImage makeWholeSlideImage(int seed)
{
    QImage image(3060, 2036, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Ramps that wrap every 256 pixels, and a tile colour that tells
            // the wraps apart.
            const int tile = ((x >> 8) * 40 + (y >> 8) * 70 + seed * 90) & 0xff;
            line[x] = qRgb((x + seed * 50) & 0xff, y & 0xff, tile);
        }
    }
    return image;
}
