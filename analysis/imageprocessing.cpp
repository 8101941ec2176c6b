#include "imageprocessing.h"

#include <QImage>

#include <array>
#include <cstdint>

namespace {

constexpr int levels = 256;
// A level sets a stretch bound only when more pixels than this carry it, so
// that a few stray pixels do not flatten the stretch.
constexpr int wellPopulated = 50;

using Histogram = std::array<int, levels>;
using Lookup = std::array<quint32, levels>;

struct Stretch {
    int lo = 0;
    int range = 1;
};

enum Component { Red, Green, Blue };

int componentOf(quint32 pixel, int component)
{
    return int((pixel >> (16 - 8 * component)) & 0xff);
}

// Two interleaved tables per component keep neighbouring pixels of the same
// level from waiting on each other's increment.
std::array<Histogram, 3> histograms(const QImage &image)
{
    std::array<Histogram, 6> partial {};
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        int x = 0;
        for (; x + 1 < width; x += 2) {
            const quint32 a = line[x];
            const quint32 b = line[x + 1];
            ++partial[0][(a >> 16) & 0xff];
            ++partial[1][(a >> 8) & 0xff];
            ++partial[2][a & 0xff];
            ++partial[3][(b >> 16) & 0xff];
            ++partial[4][(b >> 8) & 0xff];
            ++partial[5][b & 0xff];
        }
        if (x < width) {
            ++partial[0][(line[x] >> 16) & 0xff];
            ++partial[1][(line[x] >> 8) & 0xff];
            ++partial[2][line[x] & 0xff];
        }
    }
    std::array<Histogram, 3> result;
    for (int c = 0; c < 3; ++c)
        for (int level = 0; level < levels; ++level)
            result[c][level] = partial[c][level] + partial[c + 3][level];
    return result;
}

Stretch stretchFor(const Histogram &histogram)
{
    // Level 0 never sets the low bound; a missing bound is 0.
    int lo = 0;
    for (int level = 1; level < levels; ++level) {
        if (histogram[level] > wellPopulated) {
            lo = level;
            break;
        }
    }
    int hi = 0;
    for (int level = levels - 1; level >= 0; --level) {
        if (histogram[level] > wellPopulated) {
            hi = level;
            break;
        }
    }
    const int range = hi - lo;
    return { lo, range == 0 ? 1 : range };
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

// Every step after the histograms maps one source level to one output level,
// so each output component is a 256-entry table of its source component.
Lookup lookupFor(int component, const DisplaySettings &s, const std::array<Stretch, 3> &stretch)
{
    const int source = sourceComponent(s.channel, component);
    const Stretch &st = stretch[source];
    const int shift = 16 - 8 * component;
    Lookup table;
    for (int level = 0; level < levels; ++level) {
        int value = level;
        if (s.contrast == 1)
            value = (value - st.lo) * 255 / st.range;
        value = s.brightness != 100 ? brightened(value, s.brightness) : clampLevel(value);
        if (filterDims(s.filter, component))
            value = int(value * 0.8);
        if (s.invert == 1)
            value = 255 - value;
        table[level] = quint32(value) << shift;
    }
    return table;
}

void rewrite(QImage &image, const std::array<Lookup, 3> &lookup, const std::array<int, 3> &source)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = line[x];
            line[x] = 0xff000000u | lookup[Red][componentOf(pixel, source[Red])]
                | lookup[Green][componentOf(pixel, source[Green])]
                | lookup[Blue][componentOf(pixel, source[Blue])];
        }
    }
}

} // namespace

void processImage(QImage &image, const DisplaySettings &settings)
{
    if (settings.neutral() || image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);

    std::array<Stretch, 3> stretch {};
    if (settings.contrast == 1) {
        const auto counts = histograms(image);
        for (int c = 0; c < 3; ++c)
            stretch[c] = stretchFor(counts[c]);
    }

    std::array<Lookup, 3> lookup;
    std::array<int, 3> source;
    for (int c = 0; c < 3; ++c) {
        lookup[c] = lookupFor(c, settings, stretch);
        source[c] = sourceComponent(settings.channel, c);
    }
    rewrite(image, lookup, source);
}
