/*
 * Builds the ruler as plain data: two functions return tick lines and text labels, and paint()
 * draws both with the unit names and base line, all at fixed window positions.
 */
#include "ruler.h"

#include <QPainter>

namespace Ruler {

namespace {
constexpr int left = 10;
constexpr int right = 650;
constexpr int baseY = 505;
} // namespace

Scale micrometreScale(float pixResX)
{
    Scale scale;
    // This works out to 1 / pixResX; at pixResX 0.5 a micrometre spans 2 pixels, ticks fall at x =
    // 10, 12, 14, and the 20 µm label (s = 40) starts at x = 52.
    const float step = 640.0f / (pixResX * 640.0f); // pixels per micrometre
    float s = 0.0f;
    int f = 0;
    for (;;) {
        const int x = int(s + left);
        if (f % 10 == 0) {
            scale.ticks.append(QLine(x, 495, x, baseY));
            if (f % 20 == 0)
                scale.labels.append({ QPoint(int(s + 12), 500), QString::number(f) });
        } else {
            scale.ticks.append(QLine(x, 500, x, baseY));
        }
        const float next = s + step;
        ++f;
        // A NaN, zero or negative step fails next > s, and so does one too small to change s.
        if (!(next > s) || f >= maxMicrometreTicks)
            break;
        s = next;
        if (!(s + left <= right))
            break;
    }
    return scale;
}

Scale pixelScale()
{
    Scale scale;
    for (int g = 0; g + left <= right; g += 10) {
        if (g % 50 == 0) {
            scale.ticks.append(QLine(g + left, baseY, g + left, 515));
            if (g % 100 == 0)
                scale.labels.append({ QPoint(g + 12, 520), QString::number(g) });
        } else {
            scale.ticks.append(QLine(g + left, baseY, g + left, 510));
        }
    }
    return scale;
}

void paint(QPainter &painter, float pixResX)
{
    for (const Scale &scale : { micrometreScale(pixResX), pixelScale() }) {
        painter.drawLines(scale.ticks);
        for (const Label &label : scale.labels)
            painter.drawText(label.baseline, label.text);
    }
    painter.drawText(QPoint(23, 520), QStringLiteral("Pixel"));
    painter.drawText(QPoint(23, 497), QStringLiteral("µm"));
    painter.drawLine(left, baseY, right, baseY);
}

} // namespace Ruler
