#include "tissue.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The dark ground of a fluorescence field: a little stray light.
constexpr float groundRed = 8;
constexpr float groundGreen = 10;
constexpr float groundBlue = 16;

// Red cells in a capillary glow yellow-orange in the same light.
constexpr float vesselRed = 255;
constexpr float vesselGreen = 225;
constexpr float vesselBlue = 10;

int clampByte(double value)
{
    return std::clamp(int(std::lround(value)), 0, 255);
}

// How much of a structure's light reaches a pixel d pixels from its centre
// line (or centre), for a structure of the given radius seen `away` depths of
// field from its own depth: out of focus it spreads and fades.
struct Focus {
    explicit Focus(double away, double brightness)
        : blur(0.8 + 2.5 * away), strength(brightness / (1.0 + away * away))
    {
    }

    // Beyond this distance the light changes no pixel by a visible step: its
    // edge has fallen below 0.002 / strength there.
    double reach(double radius) const { return radius + blur * 0.5 * std::log(strength / 0.002); }

    double at(double d, double radius) const
    {
        return (0.5 - 0.5 * std::tanh((d - radius) / blur)) * strength;
    }

    double blur;
    double strength;
};

// Per-pixel light of the three colours. The buffers stay from one image to
// the next: a stack renders many, and fresh pages for each cost more than
// the drawing.
struct Light {
    void reset(size_t pixels)
    {
        red.assign(pixels, groundRed);
        green.assign(pixels, groundGreen);
        blue.assign(pixels, groundBlue);
    }

    void add(size_t i, double a, float r, float g, float b)
    {
        red[i] += float(r * a);
        green[i] += float(g * a);
        blue[i] += float(b * a);
    }

    std::vector<float> red, green, blue;
};

void addCells(Light &light, const QList<Cell> &cells, int width, int height, double depth,
    double depthOfField)
{
    for (const Cell &cell : cells) {
        const Focus focus(std::abs(cell.z - depth) / std::max(depthOfField, 1.0), 0.85);
        if (focus.strength < 0.03)
            continue;
        const double reach = focus.reach(cell.radius);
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
                // The chromatin glows brighter in the middle of the nucleus.
                const double core = d < cell.radius * 0.45 ? 1.15 : 1.0;
                light.add(size_t(y) * size_t(width) + size_t(x), focus.at(d, cell.radius) * core,
                    qRed(cell.colour), qGreen(cell.colour), qBlue(cell.colour));
            }
        }
    }
}

void addVessel(
    Light &light, const Vessel &vessel, int width, int height, double depth, double depthOfField)
{
    const QPointF along = vessel.to - vessel.from;
    const double length = std::hypot(along.x(), along.y());
    if (length <= 0)
        return;
    const QPointF unit = along / length;
    // Light reaches no further than this from the centre line; each column
    // visits only the rows that lie that close.
    constexpr double farthest = 40.0;
    const double slope = along.y() / (std::abs(along.x()) > 1e-9 ? along.x() : 1e-9);
    const double rows = (vessel.radius + farthest) * std::sqrt(1.0 + slope * slope);
    for (int x = 0; x < width; ++x) {
        const double centre = vessel.from.y() + (x - vessel.from.x()) * slope;
        const int y0 = std::max(0, int(std::floor(centre - rows)));
        const int y1 = std::min(height - 1, int(std::ceil(centre + rows)));
        for (int y = y0; y <= y1; ++y) {
            const QPointF p = QPointF(x, y) - vessel.from;
            const double s = std::clamp(p.x() * unit.x() + p.y() * unit.y(), 0.0, length);
            const double d = std::hypot(p.x() - s * unit.x(), p.y() - s * unit.y());
            if (d > vessel.radius + farthest)
                continue;
            const double z = vessel.zFrom + (vessel.zTo - vessel.zFrom) * s / length;
            // Bright enough that its sharp stretch saturates, as a camera set
            // for the nuclei sees it: the brightest red and green of every
            // image, which the contrast stretch takes to full.
            const Focus focus(std::abs(z - depth) / std::max(depthOfField, 1.0), 6.0);
            if (d > focus.reach(vessel.radius))
                continue;
            // The red cells, one after another along the capillary.
            const double cells = 0.8 + 0.2 * std::cos(2.0 * M_PI * s / 9.0);
            light.add(size_t(y) * size_t(width) + size_t(x), focus.at(d, vessel.radius) * cells,
                vesselRed, vesselGreen, vesselBlue);
        }
    }
}

} // namespace

Field makeField(
    QRandomGenerator &random, int cellCount, int width, int height, double top, double bottom)
{
    Field field;
    // Across the whole field, from the top of the slab to its bottom, so that
    // part of it is sharp at every depth.
    Vessel &vessel = field.vessel;
    vessel.from = QPointF(-0.05 * width, random.bounded(double(height)));
    vessel.to = QPointF(1.05 * width, random.bounded(double(height)));
    vessel.zFrom = top;
    vessel.zTo = bottom;
    if (random.bounded(2) == 1)
        std::swap(vessel.zFrom, vessel.zTo);
    vessel.radius = 4.0 + random.bounded(2.0);
    const QPointF along = vessel.to - vessel.from;
    const double length = std::hypot(along.x(), along.y());

    // The nuclear stain's blues, with a little green, some nuclei dimmer than
    // the rest.
    static const QRgb stains[]
        = { qRgb(25, 45, 255), qRgb(20, 40, 230), qRgb(30, 55, 255), qRgb(25, 50, 200) };
    while (field.cells.size() < cellCount) {
        Cell cell;
        cell.x = random.bounded(double(width));
        cell.y = random.bounded(double(height));
        cell.z = top + random.bounded(bottom - top);
        cell.radius = 5.0 + random.bounded(7.0);
        cell.colour = stains[random.bounded(int(std::size(stains)))];
        // No nucleus lies inside the capillary.
        const QPointF p = QPointF(cell.x, cell.y) - vessel.from;
        const double away = std::abs(p.x() * along.y() - p.y() * along.x()) / length;
        if (away < vessel.radius + cell.radius + 4.0)
            continue;
        field.cells.append(cell);
    }
    return field;
}

QImage renderFocus(
    const Field &field, int width, int height, double depth, double depthOfField, quint32 noiseSeed)
{
    static thread_local Light light;
    light.reset(size_t(width) * size_t(height));
    addCells(light, field.cells, width, height, depth, depthOfField);
    addVessel(light, field.vessel, width, height, depth, depthOfField);

    QRandomGenerator noise(noiseSeed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const double grain = (noise.generateDouble() - 0.5) * 12.0;
            line[x] = qRgb(clampByte(light.red[i] + grain), clampByte(light.green[i] + grain),
                clampByte(light.blue[i] + grain));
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
