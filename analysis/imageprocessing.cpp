#include "imageprocessing.h"

#include <QImage>

#include <array>

namespace {

constexpr int levels = 256;
// A level sets a stretch bound only when more pixels than this carry it, so
// that a few stray pixels do not flatten the stretch.
constexpr int wellPopulated = 50;

using Histogram = LevelHistogram;
using Lookup = std::array<quint32, levels>;

enum Component { Red, Green, Blue };

// Neighbouring pixels count into separate tables, so that equal levels side
// by side do not wait on each other's increment.
constexpr int lanes = 2;

std::array<Histogram, 3> histograms(const QImage &image)
{
    std::array<std::array<Histogram, 3>, lanes> partial {};
    const auto count = [&](std::array<Histogram, 3> &lane, quint32 pixel) {
        ++lane[Red][(pixel >> 16) & 0xff];
        ++lane[Green][(pixel >> 8) & 0xff];
        ++lane[Blue][pixel & 0xff];
    };
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        int x = 0;
        for (; x + lanes <= width; x += lanes)
            for (int lane = 0; lane < lanes; ++lane)
                count(partial[lane], line[x + lane]);
        for (; x < width; ++x)
            count(partial[0], line[x]);
    }
    std::array<Histogram, 3> total = partial[0];
    for (int lane = 1; lane < lanes; ++lane)
        for (int c = Red; c <= Blue; ++c)
            for (int level = 0; level < levels; ++level)
                total[c][level] += partial[lane][c][level];
    return total;
}

// The component whose value the channel setting puts into `component`.
int sourceComponent(int channel, int component)
{
    switch (channel) {
    case 1:
        return Red;
    case 2:
        return Green;
    case 3:
        return Blue;
    default:
        return component;
    }
}

bool filterDims(int filter, int component)
{
    switch (filter) {
    case 1:
        return component != Red;
    case 2:
        return component != Green;
    case 3:
        return component != Blue;
    default:
        return false;
    }
}

// Brightness works on the unclamped stretch; the clamp comes after it.
int brightened(int value, int brightness)
{
    const float factor = float(brightness) / 100.0f;
    const float product = float(value) * factor;
    // Clamping before the truncation gives the same 0..255 result and keeps
    // a large brightness from overflowing the conversion.
    if (product <= 0.0f)
        return 0;
    if (product >= 255.0f)
        return 255;
    return int(product);
}

int clampLevel(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// The value that every step after the histograms makes of the source level
// of one output component.
int outputLevel(int level, int component, const DisplaySettings &s, const StretchBounds &stretch)
{
    int value = level;
    if (s.contrast == 1)
        value = stretch.stretched(value);
    value = s.brightness != 100 ? brightened(value, s.brightness) : clampLevel(value);
    if (filterDims(s.filter, component))
        value = int(value * 0.8);
    if (s.invert == 1)
        value = 255 - value;
    return value;
}

int shiftOf(int component)
{
    return 16 - 8 * component;
}

// Each output component depends on one source level only, so a pixel becomes
// three table look-ups: table c holds, for a level of input component c, the
// output components taken from it, already in place.
std::array<Lookup, 3> lookups(const DisplaySettings &s, const std::array<StretchBounds, 3> &stretch)
{
    std::array<Lookup, 3> tables {};
    for (int component = Red; component <= Blue; ++component) {
        const int source = sourceComponent(s.channel, component);
        for (int level = 0; level < levels; ++level) {
            const int value = outputLevel(level, component, s, stretch[source]);
            tables[source][level] |= quint32(value) << shiftOf(component);
        }
    }
    return tables;
}

// Without gather instructions the vectoriser emulates the three look-ups
// lane by lane, which measured about 1.5 times slower than this plain loop.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void rewrite(QImage &image, const std::array<Lookup, 3> &lookup)
{
    const Lookup &red = lookup[Red];
    const Lookup &green = lookup[Green];
    const Lookup &blue = lookup[Blue];
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = line[x];
            line[x] = 0xff000000u | red[(pixel >> 16) & 0xff] | green[(pixel >> 8) & 0xff]
                | blue[pixel & 0xff];
        }
    }
}

} // namespace

StretchBounds stretchBounds(const LevelHistogram &histogram)
{
    StretchBounds bounds;
    for (int level = 1; level < levels; ++level) {
        if (histogram[level] > wellPopulated) {
            bounds.low = level;
            break;
        }
    }
    for (int level = levels - 1; level >= 0; --level) {
        if (histogram[level] > wellPopulated) {
            bounds.high = level;
            break;
        }
    }
    bounds.range = bounds.high == bounds.low ? 1 : bounds.high - bounds.low;
    return bounds;
}

void processImage(QImage &image, const DisplaySettings &settings)
{
    if (settings.neutral() || image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);

    std::array<StretchBounds, 3> stretch {};
    if (settings.contrast == 1) {
        const auto counts = histograms(image);
        for (int c = 0; c < 3; ++c)
            stretch[c] = stretchBounds(counts[c]);
    }

    rewrite(image, lookups(settings, stretch));
}
