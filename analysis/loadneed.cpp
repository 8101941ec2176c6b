#include "loadneed.h"

#include "decodeahead.h"
#include "imageregion.h"
#include "jpegheader.h"
#include "loadtargets.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

// libjpeg refuses larger frames (its JPEG_MAX_DIMENSION).
constexpr int largestDimension = 65500;

qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

qint64 roundUp(qint64 a, qint64 b)
{
    return ceilDiv(a, b) * b;
}

qint64 rgb32Bytes(const QSize &size)
{
    return size.isEmpty() ? 0 : qint64(size.width()) * size.height() * 4;
}

// As QImage lays out its pixels: every line holds whole 32-bit words.
qint64 imageBytes(const QSize &size, int depth)
{
    return ceilDiv(qint64(size.width()) * depth, 32) * 4 * size.height();
}

struct Sampling {
    int horizontal = 1;
    int vertical = 1;
};

Sampling largestSampling(const JpegHeader::Frame &frame)
{
    Sampling largest;
    for (int c = 0; c < std::min(frame.componentCount, 4); ++c) {
        largest.horizontal = std::max(largest.horizontal, frame.components[c].horizontal);
        largest.vertical = std::max(largest.vertical, frame.components[c].vertical);
    }
    return largest;
}

// A decoder that must read every scan before it can give out a line keeps
// all coefficients: 64 of 2 bytes per 8 x 8 block of each component, padded
// to whole units of its sampling.
qint64 coefficientBytes(const JpegHeader::Frame &frame)
{
    const Sampling largest = largestSampling(frame);
    qint64 total = 0;
    for (int c = 0; c < std::min(frame.componentCount, 4); ++c) {
        const JpegHeader::Component &component = frame.components[c];
        const qint64 width
            = ceilDiv(qint64(frame.size.width()) * component.horizontal, largest.horizontal);
        const qint64 height
            = ceilDiv(qint64(frame.size.height()) * component.vertical, largest.vertical);
        total += roundUp(ceilDiv(width, 8), component.horizontal)
            * roundUp(ceilDiv(height, 8), component.vertical) * 128;
    }
    return total;
}

// Otherwise it works on one row of units at a time, upsampled, and the reader
// converts one line.
qint64 rowBytes(const JpegHeader::Frame &frame)
{
    const Sampling largest = largestSampling(frame);
    const qint64 width = roundUp(frame.size.width(), 8 * largest.horizontal);
    return width * 8 * largest.vertical * frame.componentCount * 2 + qint64(frame.size.width()) * 4;
}

// Faults in a slot's pages as the load writes it: in huge pages, each once.
class RegionPages {
public:
    void touch(qint64 begin, qint64 end)
    {
        constexpr auto page = qint64(ImageRegion::hugePage);
        begin = std::max(begin / page * page, m_covered);
        end = roundUp(end, page);
        if (end <= begin)
            return;
        m_resident += end - begin;
        m_covered = end;
    }
    qint64 resident() const { return m_resident; }

private:
    qint64 m_covered = 0;
    qint64 m_resident = 0;
};

// The largest few, kept as they come.
class Largest {
public:
    void offer(qint64 bytes)
    {
        if (bytes > m_values.back()) {
            m_values.back() = bytes;
            std::sort(m_values.begin(), m_values.end(), std::greater<>());
        }
    }
    qint64 sum() const
    {
        qint64 total = 0;
        for (qint64 value : m_values)
            total += value;
        return total;
    }

private:
    std::array<qint64, DecodeAhead::maxHelpers> m_values {};
};

DecoderCost costOf(const QByteArray &file, StackFile::ByteRange range, qint64 allocationLimit)
{
    if (range.begin < 0 || range.length <= 0 || range.begin > file.size() - range.length)
        return {};
    return decoderCost(file.constData() + range.begin, range.length, allocationLimit);
}

} // namespace

DecoderCost decoderCost(const char *data, qsizetype size, qint64 allocationLimit)
{
    const JpegHeader::Frame frame = JpegHeader::readFrame(data, size);
    // Without a scan header after the frame the reader has nothing to decode.
    if (frame.size.isEmpty() || frame.firstScanComponents <= 0
        || frame.size.width() > largestDimension || frame.size.height() > largestDimension)
        return {};
    // The reader gives out grey frames as Grayscale8 and colour (also CMYK)
    // ones as RGB32, and decodes no other component count.
    if (frame.componentCount != 1 && frame.componentCount != 3 && frame.componentCount != 4)
        return {};
    DecoderCost cost;
    cost.grey = frame.componentCount == 1;
    cost.imageBytes = imageBytes(frame.size, cost.grey ? 8 : 32);
    // Refused before the decoder starts, so it allocates nothing. The reader
    // counts 4 bytes a pixel, a grey image's too.
    if (allocationLimit > 0 && rgb32Bytes(frame.size) > allocationLimit)
        return {};
    cost.size = frame.size;
    const bool allScansFirst
        = frame.progressive || frame.firstScanComponents < frame.componentCount;
    cost.workingBytes = rowBytes(frame) + (allScansFirst ? coefficientBytes(frame) : 0);
    return cost;
}

LoadNeed loadNeed(const QByteArray &file, const StackFile::Layout &layout, qint64 allocationLimit)
{
    if (!layout.ok)
        return {};
    const int n = layout.imageCount;
    const int previewIndex = StackFile::previewIndex(n);
    const DecoderCost preview = previewIndex >= 0
        ? costOf(file, layout.range(previewIndex), allocationLimit)
        : DecoderCost();
    // Pixels of their own, mapped as they are allocated.
    qint64 own = preview.imageBytes;
    // Settings mode shows the preview processed in a copy, over the black
    // layer that the untouched mark layers share.
    own += 2 * rgb32Bytes(preview.size);
    Largest working;
    working.offer(preview.workingBytes);
    for (int j = n; j < layout.indexLines; ++j) {
        const DecoderCost neighbour = costOf(file, layout.range(j), allocationLimit);
        own += neighbour.imageBytes;
        working.offer(neighbour.workingBytes);
    }

    // The load decodes a colour preview's size into the region's slots.
    int slotCount = 0;
    if (!preview.size.isEmpty() && !preview.grey)
        for (int j = 0; j < n; ++j)
            slotCount += mayHoldJpeg(file, layout.range(j)) ? 1 : 0;
    const qint64 slotBytes = rgb32Bytes(preview.size);
    const qint64 regionLength = qint64(slotCount > 0 ? slotCount + 1 : 0) * slotBytes;
    RegionPages pages;
    if (regionLength > 0)
        pages.touch(0, std::min<qint64>(regionLength, qint64(ImageRegion::populatedAtOnce)));

    DecoderCost first;
    bool firstInSlot = false;
    qint64 largestShown = rgb32Bytes(preview.size);
    int slot = 0;
    for (int j = 0; j < n; ++j) {
        const StackFile::ByteRange range = layout.range(j);
        const bool slotted = slotCount > 0 && mayHoldJpeg(file, range);
        const DecoderCost image = costOf(file, range, allocationLimit);
        // The preview is decoded once, before the load.
        if (j != previewIndex)
            working.offer(image.workingBytes);
        const bool inSlot = slotted && !image.grey && image.size == preview.size;
        if (inSlot)
            pages.touch(slot * slotBytes, (slot + 1) * slotBytes);
        else if (!image.size.isEmpty())
            // Processed into RGB32 of its own; a grey one's decoded pixels
            // go back to the allocator, which need not give them back.
            own += rgb32Bytes(image.size) + (image.grey ? image.imageBytes : 0);
        largestShown = std::max(largestShown, rgb32Bytes(image.size));
        if (first.size.isEmpty() && !image.size.isEmpty()) {
            first = image;
            firstInSlot = inSlot;
        }
        slot += slotted ? 1 : 0;
    }
    // The stack widget keeps the first image unprocessed: in the last slot
    // when it fits, else beside it (a grey one in its decoded pixels), and
    // black layers of the first image's size.
    if (firstInSlot)
        pages.touch(slotCount * slotBytes, (slotCount + 1) * slotBytes);
    else if (!first.grey)
        own += rgb32Bytes(first.size);
    if (first.size != preview.size)
        own += rgb32Bytes(first.size);
    // A paint with the counting box over an image of another size than the
    // widget's draws a copy of it.
    own += largestShown;

    LoadNeed need;
    const qint64 mapped
        = regionLength > 0 ? qint64(ImageRegion::mappedLength(std::size_t(regionLength))) : 0;
    need.addressSpace = own + working.sum() + mapped;
    need.resident = own + working.sum() + std::min(pages.resident(), mapped);
    return need;
}
