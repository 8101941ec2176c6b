#include "tissue.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Stained background: eosin pink.
constexpr int backgroundRed = 236;
constexpr int backgroundGreen = 206;
constexpr int backgroundBlue = 220;

int clampByte(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

} // namespace

QList<Cell> makeCells(
    QRandomGenerator &random, int count, int width, int height, double top, double bottom)
{
    // Haematoxylin blues and purples, a few darker than the rest.
    static const QRgb stains[]
        = { qRgb(72, 52, 128), qRgb(96, 64, 150), qRgb(58, 40, 104), qRgb(120, 80, 160) };
    QList<Cell> cells;
    for (int k = 0; k < count; ++k) {
        Cell cell;
        cell.x = random.bounded(double(width));
        cell.y = random.bounded(double(height));
        cell.z = top + random.bounded(bottom - top);
        cell.radius = 5.0 + random.bounded(7.0);
        cell.colour = stains[random.bounded(int(std::size(stains)))];
        cells.append(cell);
    }
    return cells;
}

QImage renderFocus(const QList<Cell> &cells, int width, int height, double depth,
    double depthOfField, quint32 noiseSeed)
{
    // Each pixel holds how much of the stain covers it, per channel. The
    // buffers stay from one image to the next: a stack renders many, and
    // fresh pages for each cost more than the drawing.
    static thread_local std::vector<float> red, green, blue;
    const size_t pixels = size_t(width) * size_t(height);
    red.assign(pixels, backgroundRed);
    green.assign(pixels, backgroundGreen);
    blue.assign(pixels, backgroundBlue);

    for (const Cell &cell : cells) {
        const double away = std::abs(cell.z - depth) / std::max(depthOfField, 1.0);
        // Out of focus a cell spreads and pales; far away it is gone.
        const double blur = 0.8 + 2.5 * away;
        const double strength = 0.85 / (1.0 + away * away);
        if (strength < 0.03)
            continue;
        // Beyond this distance the cell changes no pixel by a visible step:
        // its edge has fallen below 0.002 / strength there.
        const double reach = cell.radius + blur * 0.5 * std::log(strength / 0.002);
        const int x0 = std::max(0, int(cell.x - reach));
        const int x1 = std::min(width - 1, int(cell.x + reach));
        const int y0 = std::max(0, int(cell.y - reach));
        const int y1 = std::min(height - 1, int(cell.y + reach));
        for (int y = y0; y <= y1; ++y) {
            const double dy2 = (y - cell.y) * (y - cell.y);
            for (int x = x0; x <= x1; ++x) {
                const double d2 = (x - cell.x) * (x - cell.x) + dy2;
                if (d2 > reach * reach)
                    continue;
                const double d = std::sqrt(d2);
                const double edge = 0.5 - 0.5 * std::tanh((d - cell.radius) / blur);
                // A darker nucleus in the middle of the cell.
                const double nucleus = d < cell.radius * 0.45 ? 1.15 : 1.0;
                const double a = std::min(1.0, edge * strength * nucleus);
                const size_t i = size_t(y) * size_t(width) + size_t(x);
                red[i] += float((qRed(cell.colour) - red[i]) * a);
                green[i] += float((qGreen(cell.colour) - green[i]) * a);
                blue[i] += float((qBlue(cell.colour) - blue[i]) * a);
            }
        }
    }

    QRandomGenerator noise(noiseSeed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const double grain = (noise.generateDouble() - 0.5) * 12.0;
            line[x] = qRgb(
                clampByte(red[i] + grain), clampByte(green[i] + grain), clampByte(blue[i] + grain));
        }
    }
    return image;
}

QImage renderSlide(int width, int height, const QList<QPointF> &sections, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(228, 230, 232));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The frosted label at the left end of the slide.
    painter.fillRect(QRectF(0, 0, width * 0.22, height), QColor(245, 245, 240));
    painter.setPen(QColor(60, 60, 60));
    QFont font = painter.font();
    font.setPixelSize(std::max(8, height / 14));
    painter.setFont(font);
    painter.drawText(QRectF(0, height * 0.35, width * 0.22, height * 0.3), Qt::AlignCenter,
        QStringLiteral("Zelva"));

    const double scale = height / 2036.0;
    for (const QPointF &centre : sections) {
        QPainterPath section;
        // A lumpy outline, as a brain section has.
        const int points = 48;
        for (int k = 0; k <= points; ++k) {
            const double angle = 2.0 * M_PI * k / points;
            const double r
                = (260.0 + 40.0 * std::sin(3 * angle + centre.x()) + random.bounded(20.0)) * scale;
            const QPointF p(
                centre.x() + 1.3 * r * std::cos(angle), centre.y() + r * std::sin(angle));
            k == 0 ? section.moveTo(p) : section.lineTo(p);
        }
        painter.fillPath(section, QColor(200, 150, 185));
        painter.setPen(QPen(QColor(150, 100, 150), 3.0 * scale));
        painter.drawPath(section);
    }
    painter.end();

    // A little grain, so the JPEG looks photographed rather than drawn.
    for (int y = 0; y < height; y += 1) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random.bounded(9u)) - 4;
            const QRgb c = line[x];
            line[x] = qRgb(clampByte(qRed(c) + grain), clampByte(qGreen(c) + grain),
                clampByte(qBlue(c) + grain));
        }
    }
    return image;
}
