#pragma once

#include "imageprocessing.h"

class QImage;

/**
 * contrastStretch() without counting every pixel. Every 32nd row is counted
 * in full; a level that more than 50 of those pixels carry bounds the stretch
 * of the whole image too, and only the levels beyond the bounds found so far
 * can still move them. On the other rows only the components beyond the
 * bounds are counted, and a level that gets past 50 moves its bound at once,
 * so the bounds come out exactly as from a full count. Such components are
 * picked out sixteen pixels at a time with the processor's byte compares.
 */
namespace StretchSearch {

enum class ByteCompares { Portable, Sse2, Avx512 };

/** Whether this processor, and this build, can run them. */
bool available(ByteCompares compares);

/** The fastest that are available. */
ByteCompares fastest();

/** The stretch of an RGB32 image, found with the given compares (if available). */
ContrastStretch find(const QImage &image, ByteCompares compares = fastest());

} // namespace StretchSearch
