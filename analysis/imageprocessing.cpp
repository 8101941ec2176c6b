#include "imageprocessing.h"

#include "imagememory.h"
#include "stretchsearch.h"

#include <QImage>

#include <array>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZELVA_BYTE_LOOKUP 1
#endif

namespace {

constexpr int levels = 256;

using Lookup = std::array<quint32, levels>;

enum Component { Red, Green, Blue };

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
std::array<Lookup, 3> lookups(const DisplaySettings &s, const ContrastStretch &stretch)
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
    uchar *pixels = image.bits(); // held alone: processImage() made sure of it
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(pixels + qsizetype(y) * image.bytesPerLine());
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = line[x];
            line[x] = 0xff000000u | red[(pixel >> 16) & 0xff] | green[(pixel >> 8) & 0xff]
                | blue[pixel & 0xff];
        }
    }
}

#ifdef ZELVA_BYTE_LOOKUP
// With the default channel each output component comes from the same input
// component, so the pixel is three byte look-ups in place; byte permutes do 64
// of them at once, about ten times the speed of the loop above.
using ByteLookup = std::array<uchar, levels>;

bool inPlace(const std::array<Lookup, 3> &lookup, std::array<ByteLookup, 3> &bytes)
{
    for (int component = Red; component <= Blue; ++component) {
        const int shift = shiftOf(component);
        for (int level = 0; level < levels; ++level) {
            const quint32 entry = lookup[component][level];
            if (entry & ~(0xffu << shift))
                return false;
            bytes[component][level] = uchar(entry >> shift);
        }
    }
    return true;
}

bool hasBytePermutes()
{
    static const bool supported
        = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    return supported;
}

struct alignas(64) ByteTable {
    __m512i quarter[4];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) __m512i lookUp(
    const ByteTable &table, __m512i levels, __mmask64 upperHalf)
{
    const __m512i lower = _mm512_permutex2var_epi8(table.quarter[0], levels, table.quarter[1]);
    const __m512i upper = _mm512_permutex2var_epi8(table.quarter[2], levels, table.quarter[3]);
    return _mm512_mask_blend_epi8(upperHalf, lower, upper);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void rewriteBytes(
    QImage &image, const std::array<Lookup, 3> &lookup, const std::array<ByteLookup, 3> &bytes)
{
    // In memory an RGB32 pixel is blue, green, red, alpha.
    ByteTable tables[3];
    for (int component = Red; component <= Blue; ++component)
        for (int q = 0; q < 4; ++q)
            tables[component].quarter[q] = _mm512_loadu_si512(bytes[component].data() + 64 * q);
    const __mmask64 blueBytes = 0x1111111111111111ull;
    const __mmask64 greenBytes = blueBytes << 1;
    const __mmask64 redBytes = blueBytes << 2;
    const __m512i opaque = _mm512_set1_epi32(int(0xff000000u));
    const int width = image.width();
    uchar *pixels = image.bits(); // held alone: processImage() made sure of it
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(pixels + qsizetype(y) * image.bytesPerLine());
        int x = 0;
        for (; x + 16 <= width; x += 16) {
            const __m512i pixels = _mm512_loadu_si512(line + x);
            const __mmask64 upperHalf = _mm512_movepi8_mask(pixels);
            __m512i out = opaque;
            out = _mm512_mask_mov_epi8(out, blueBytes, lookUp(tables[Blue], pixels, upperHalf));
            out = _mm512_mask_mov_epi8(out, greenBytes, lookUp(tables[Green], pixels, upperHalf));
            out = _mm512_mask_mov_epi8(out, redBytes, lookUp(tables[Red], pixels, upperHalf));
            _mm512_storeu_si512(line + x, out);
        }
        for (; x < width; ++x) {
            const quint32 pixel = line[x];
            line[x] = 0xff000000u | lookup[Red][(pixel >> 16) & 0xff]
                | lookup[Green][(pixel >> 8) & 0xff] | lookup[Blue][pixel & 0xff];
        }
    }
}
#endif

void applyLookups(QImage &image, const std::array<Lookup, 3> &lookup)
{
#ifdef ZELVA_BYTE_LOOKUP
    std::array<ByteLookup, 3> bytes;
    if (hasBytePermutes() && inPlace(lookup, bytes)) {
        rewriteBytes(image, lookup, bytes);
        return;
    }
#endif
    rewrite(image, lookup);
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

ContrastStretch contrastStretch(const QImage &image)
{
    return StretchSearch::find(image);
}

bool processImage(QImage &image, const DisplaySettings &settings, const ContrastStretch *stretch)
{
    if (settings.neutral() || image.isNull())
        return true;
    if (image.format() != QImage::Format_RGB32) {
        QImage converted = ImageMemory::inRgb32(image);
        if (converted.isNull())
            return false;
        image = std::move(converted);
    }
    // The loops below write through the scan lines, which must not detach.
    if (!ImageMemory::makeWritable(image))
        return false;

    ContrastStretch bounds {};
    if (settings.contrast == 1)
        bounds = stretch ? *stretch : contrastStretch(image);

    applyLookups(image, lookups(settings, bounds));
    return true;
}
