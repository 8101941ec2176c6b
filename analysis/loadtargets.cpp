#include "loadtargets.h"

namespace {

// The shortest baseline or progressive JPEG: the start marker, one
// quantisation table, a frame header and a scan header (2 + 69 + 13 + 10
// bytes). A shorter range that decodes all the same gets pixels of its own.
constexpr qsizetype smallestJpeg = 94;

} // namespace

// The start-of-image marker: the JPEG reader decodes nothing else.
bool mayHoldJpeg(const QByteArray &file, StackFile::ByteRange range)
{
    if (range.begin < 0 || range.length < smallestJpeg || range.begin > file.size() - range.length)
        return false;
    return uchar(file.at(range.begin)) == 0xFF && uchar(file.at(range.begin + 1)) == 0xD8;
}

LoadTargets makeLoadTargets(
    const QByteArray &file, const QVector<StackFile::ByteRange> &ranges, const QSize &size)
{
    LoadTargets targets;
    int slotCount = 0;
    for (const StackFile::ByteRange &range : ranges)
        slotCount += mayHoldJpeg(file, range) ? 1 : 0;
    targets.region = ImageRegion(size, slotCount > 0 ? slotCount + 1 : 0);
    targets.referenceCopy = targets.region.image(slotCount);
    targets.images.reserve(ranges.size());
    int slot = 0;
    for (const StackFile::ByteRange &range : ranges)
        targets.images.append(mayHoldJpeg(file, range) ? targets.region.image(slot++) : QImage());
    return targets;
}
