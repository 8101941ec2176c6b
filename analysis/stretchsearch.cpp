#include "stretchsearch.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZELVA_WIDE_COMPARES 1
#define ZELVA_WIDE_TARGET __attribute__((target("avx512f,avx512bw")))
#endif

namespace {

constexpr int levels = 256;
using Histogram = LevelHistogram;
enum Component { Red, Green, Blue };

// In memory an RGB32 pixel is blue, green, red, alpha.
constexpr int componentOfByte(int byte)
{
    return Blue - byte;
}

// The rows counted in full: every sampleStep-th, from the first.
constexpr int sampleStep = 32;

// Neighbouring pixels count into separate tables, so that equal levels side
// by side do not wait on each other's increment. The tables hold 16-bit
// counts, so all twelve fit the core's first-level cache with room to spare;
// they are added into the totals before any of them could overflow.
constexpr int lanes = 4;
using LaneCount = quint16;
constexpr int laneCountLimit = 0xffff;

// The tables sit a cache line more than a power of two apart: tables 4 KiB
// apart alias in the core's store tracking and serialise their increments.
struct LaneCounts {
    alignas(64) std::array<LaneCount, levels> component[3];
    LaneCount padding[32];
};

std::array<Histogram, 3> sampledCounts(const QImage &image)
{
    std::array<LaneCounts, lanes> partial {};
    std::array<Histogram, 3> total {};
    const auto count = [&](LaneCounts &lane, quint32 pixel) {
        ++lane.component[Red][(pixel >> 16) & 0xff];
        ++lane.component[Green][(pixel >> 8) & 0xff];
        ++lane.component[Blue][pixel & 0xff];
    };
    const auto addUp = [&] {
        for (LaneCounts &lane : partial)
            for (int c = Red; c <= Blue; ++c)
                for (int level = 0; level < levels; ++level)
                    total[c][level] += std::exchange(lane.component[c][level], LaneCount(0));
    };
    // A piece of a line gives lane 0 at most its share and the remainder.
    const int width = image.width();
    const int piece = std::min(width, lanes * (laneCountLimit / 2));
    const int mostPerPiece = piece / lanes + lanes - 1;
    int mostInALane = 0;
    for (int y = 0; y < image.height(); y += sampleStep) {
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        for (int from = 0; from < width; from += piece) {
            if (mostInALane + mostPerPiece > laneCountLimit) {
                addUp();
                mostInALane = 0;
            }
            mostInALane += mostPerPiece;
            const int end = std::min(width, from + piece);
            int x = from;
            for (; x + lanes <= end; x += lanes)
                for (int lane = 0; lane < lanes; ++lane)
                    count(partial[lane], line[x + lane]);
            for (; x < end; ++x)
                count(partial[0], line[x]);
        }
    }
    addUp();
    return total;
}

// The bounds found so far, with the counts of every level that can still
// move them. A component's byte b lies beyond them when b - 1 (wrapping, so
// that level 0, which never bounds the stretch, does not) is under its low
// limit, or b is over its high limit.
class Bounds {
public:
    explicit Bounds(const std::array<Histogram, 3> &counts) : m_counts(counts)
    {
        for (int c = Red; c <= Blue; ++c) {
            const StretchBounds found = stretchBounds(m_counts[c]);
            m_low[c] = found.low > 0 ? found.low : levels; // none yet: all of 1..255 are beyond
            m_high[c] = found.high; // 0: none yet
        }
        packLimits();
    }

    quint32 lowLimits() const { return m_lowLimits; }
    quint32 highLimits() const { return m_highLimits; }

    bool beyond(int byte, int level) const
    {
        const int c = componentOfByte(byte);
        return (level >= 1 && level < m_low[c]) || level > m_high[c];
    }

    // One more pixel whose component, by its byte, has a level beyond the
    // bounds; more than wellPopulated of them make it the new bound.
    void count(int byte, int level)
    {
        const int c = componentOfByte(byte);
        if (++m_counts[c][level] != wellPopulated + 1)
            return;
        m_low[c] = std::min(m_low[c], level);
        m_high[c] = std::max(m_high[c], level);
        packLimits();
    }

    // Every level beyond the bounds is counted in full, and the bounds carry
    // more than wellPopulated, so the rule over the counts finds them.
    ContrastStretch stretch() const
    {
        ContrastStretch stretch {};
        for (int c = Red; c <= Blue; ++c)
            stretch[c] = stretchBounds(m_counts[c]);
        return stretch;
    }

private:
    void packLimits()
    {
        // The alpha byte is never beyond: its low limit is 0, its high 255.
        m_lowLimits = 0;
        m_highLimits = 0xffu << 24;
        for (int c = Red; c <= Blue; ++c) {
            const int shift = 16 - 8 * c;
            m_lowLimits |= quint32(m_low[c] - 1) << shift;
            m_highLimits |= quint32(m_high[c]) << shift;
        }
    }

    std::array<Histogram, 3> m_counts;
    int m_low[3] {};
    int m_high[3] {};
    quint32 m_lowLimits = 0;
    quint32 m_highLimits = 0;
};

// Each kind of compares gives, for sixteen pixels, a mask with bit k set
// where byte k lies beyond the bounds.
constexpr int comparedPixels = 16;

struct PortableCompares {
    explicit PortableCompares(const Bounds &bounds) : bounds(&bounds) { }

    quint64 beyond(const quint32 *pixels) const
    {
        const auto *bytes = reinterpret_cast<const uchar *>(pixels);
        quint64 mask = 0;
        for (int k = 0; k < 4 * comparedPixels; ++k)
            if (k % 4 != 3 && bounds->beyond(k % 4, bytes[k]))
                mask |= quint64(1) << k;
        return mask;
    }

    const Bounds *bounds;
};

#ifdef __SSE2__
struct Sse2Compares {
    explicit Sse2Compares(const Bounds &bounds)
        : low(_mm_set1_epi32(int(bounds.lowLimits()))),
          high(_mm_set1_epi32(int(bounds.highLimits())))
    {
    }

    // Non-zero bytes where four pixels lie beyond the bounds.
    __m128i flags(const quint32 *pixels) const
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pixels));
        return _mm_or_si128(
            _mm_subs_epu8(low, _mm_sub_epi8(bytes, _mm_set1_epi8(1))), _mm_subs_epu8(bytes, high));
    }

    static quint64 bitsOf(__m128i flags)
    {
        return ~quint64(_mm_movemask_epi8(_mm_cmpeq_epi8(flags, _mm_setzero_si128()))) & 0xffffu;
    }

    quint64 beyond(const quint32 *pixels) const
    {
        const __m128i a = flags(pixels);
        const __m128i b = flags(pixels + 4);
        const __m128i c = flags(pixels + 8);
        const __m128i d = flags(pixels + 12);
        if (!bitsOf(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))))
            return 0;
        return bitsOf(a) | bitsOf(b) << 16 | bitsOf(c) << 32 | bitsOf(d) << 48;
    }

    __m128i low;
    __m128i high;
};
#endif

#ifdef ZELVA_WIDE_COMPARES
struct Avx512Compares {
    ZELVA_WIDE_TARGET explicit Avx512Compares(const Bounds &bounds)
        : low(_mm512_set1_epi32(int(bounds.lowLimits()))),
          high(_mm512_set1_epi32(int(bounds.highLimits())))
    {
    }

    ZELVA_WIDE_TARGET quint64 beyond(const quint32 *pixels) const
    {
        const __m512i bytes = _mm512_loadu_si512(pixels);
        return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8(1)), low)
            | _mm512_cmpgt_epu8_mask(bytes, high);
    }

    __m512i low;
    __m512i high;
};
#endif

// The rows not sampled, counted where they lie beyond the bounds.
template <class Compares>
__attribute__((always_inline)) inline void countBeyond(const QImage &image, Bounds &bounds)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        if (y % sampleStep == 0)
            continue;
        const auto *line = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        const auto *bytes = reinterpret_cast<const uchar *>(line);
        Compares compares(bounds);
        int x = 0;
        for (; x + comparedPixels <= width; x += comparedPixels) {
            quint64 mask = compares.beyond(line + x);
            if (!mask)
                continue;
            do {
                const int k = __builtin_ctzll(mask);
                bounds.count(k % 4, bytes[4 * x + k]);
                mask &= mask - 1;
            } while (mask);
            compares = Compares(bounds);
        }
        for (; x < width; ++x)
            for (int byte = 0; byte < 3; ++byte)
                if (bounds.beyond(byte, bytes[4 * x + byte]))
                    bounds.count(byte, bytes[4 * x + byte]);
    }
}

void countBeyondPortable(const QImage &image, Bounds &bounds)
{
    countBeyond<PortableCompares>(image, bounds);
}

#ifdef __SSE2__
void countBeyondSse2(const QImage &image, Bounds &bounds)
{
    countBeyond<Sse2Compares>(image, bounds);
}
#endif

#ifdef ZELVA_WIDE_COMPARES
ZELVA_WIDE_TARGET void countBeyondAvx512(const QImage &image, Bounds &bounds)
{
    countBeyond<Avx512Compares>(image, bounds);
}
#endif

} // namespace

namespace StretchSearch {

bool available(ByteCompares compares)
{
    switch (compares) {
    case ByteCompares::Portable:
        return true;
    case ByteCompares::Sse2:
#ifdef __SSE2__
        return true;
#else
        return false;
#endif
    case ByteCompares::Avx512:
#ifdef ZELVA_WIDE_COMPARES
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
        return false;
#endif
    }
    return false;
}

ByteCompares fastest()
{
    static const ByteCompares best = available(ByteCompares::Avx512) ? ByteCompares::Avx512
        : available(ByteCompares::Sse2)                              ? ByteCompares::Sse2
                                                                     : ByteCompares::Portable;
    return best;
}

ContrastStretch find(const QImage &image, ByteCompares compares)
{
    Bounds bounds(sampledCounts(image));
    if (!available(compares))
        compares = ByteCompares::Portable;
    switch (compares) {
#ifdef ZELVA_WIDE_COMPARES
    case ByteCompares::Avx512:
        countBeyondAvx512(image, bounds);
        break;
#endif
#ifdef __SSE2__
    case ByteCompares::Sse2:
        countBeyondSse2(image, bounds);
        break;
#endif
    default:
        countBeyondPortable(image, bounds);
        break;
    }
    return bounds.stretch();
}

} // namespace StretchSearch
