/*
 * Builds synthetic whole-slide images and checks grabbed preview pictures against them.
 * makeWholeSlideImage derives each pixel from its coordinates and the seed. viewDiffers maps each
 * view pixel to the reference pixel it should show, gray outside the reference, and tolerates only
 * the red outline. onlyText accepts a view whose non-gray pixels all lie in the text's padded
 * bounding box.
 */
#include "wholeslide.h"

#include <QColor>
#include <QFontMetrics>
#include <QRect>

namespace {

const QRgb gray = QColor(Qt::gray).rgb();
const QRgb red = qRgb(255, 0, 0);

} // namespace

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

QString viewDiffers(const QImage &view, const QImage &reference, IntegerPair centre)
{
    const int w = view.width();
    const int h = view.height();
    const QRect circle(w / 2 - 5, h / 2 - 5, 10, 10);
    const QPoint middle(w / 2, h / 2);
    int ring = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Places the view's middle pixel on centre.
            const QPoint from(centre.first - w / 2 + x, centre.second - h / 2 + y);
            const QRgb expected = reference.rect().contains(from) ? reference.pixel(from) : gray;
            const QRgb got = view.pixel(x, y);
            // The circle is an outline: its middle shows the image.
            if (circle.contains(x, y) && QPoint(x, y) != middle && got == red && expected != red) {
                ++ring;
                continue;
            }
            if (got != expected)
                return QStringLiteral("view pixel (%1, %2) is %3, the image's (%4, %5) is %6")
                    .arg(x)
                    .arg(y)
                    .arg(got, 0, 16)
                    .arg(from.x())
                    .arg(from.y())
                    .arg(expected, 0, 16);
        }
    }
    // At least 20 outline pixels must have been seen.
    if (ring < 20)
        return QStringLiteral("no red circle (%1 red pixels)").arg(ring);
    return QString();
}

QString onlyText(const QImage &view, const QFont &font, const QString &text, QPoint at)
{
    const QRect box = QFontMetrics(font).boundingRect(text).translated(at).adjusted(-2, -2, 2, 2);
    int dark = 0;
    for (int y = 0; y < view.height(); ++y) {
        for (int x = 0; x < view.width(); ++x) {
            const QRgb got = view.pixel(x, y);
            if (got == gray)
                continue;
            if (!box.contains(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, outside the text")
                    .arg(x)
                    .arg(y)
                    .arg(got, 0, 16);
            // A gray level under 80 counts as ink; at least 10 such pixels are needed.
            if (qGray(got) < 80)
                ++dark;
        }
    }
    return dark < 10 ? QStringLiteral("no text") : QString();
}
