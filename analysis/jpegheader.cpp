#include "jpegheader.h"

#include <algorithm>

namespace JpegHeader {

namespace {

constexpr uchar markerStart = 0xFF;
constexpr uchar startOfImage = 0xD8;
constexpr uchar endOfImage = 0xD9;
constexpr uchar startOfScan = 0xDA;

// SOF0 to SOF15; C4 (DHT), C8 (JPG) and CC (DAC) share the range.
bool isFrameHeader(uchar marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// SOF2, SOF6, SOF10 and SOF14.
bool isProgressive(uchar marker)
{
    return (marker & 0x03) == 0x02;
}

// TEM and RST0 to RST7 carry no length; nor does a repeated SOI.
bool standsAlone(uchar marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= startOfImage);
}

int bigEndian16(const uchar *at)
{
    return (at[0] << 8) | at[1];
}

// The frame header's fields after its length: precision, height, width, the
// component count, then three bytes per component (id, sampling, table).
void readFrameHeader(const uchar *at, qsizetype available, uchar marker, Frame &frame)
{
    const int height = bigEndian16(at + 3);
    const int width = bigEndian16(at + 5);
    frame.size = width == 0 || height == 0 ? QSize() : QSize(width, height);
    frame.progressive = isProgressive(marker);
    frame.componentCount = available >= 8 ? at[7] : 0;
    const int known = std::min(frame.componentCount, 4);
    for (int c = 0; c < known && 8 + 3 * c + 2 <= available; ++c) {
        const uchar sampling = at[8 + 3 * c + 1];
        frame.components[c] = { std::max(sampling >> 4, 1), std::max(sampling & 0x0F, 1) };
    }
}

} // namespace

Frame readFrame(const char *data, qsizetype size)
{
    Frame frame;
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    if (size < 2 || bytes[0] != markerStart || bytes[1] != startOfImage)
        return frame;
    bool framed = false;
    qsizetype at = 2;
    for (;;) {
        // Fill bytes 0xFF may precede a marker, and 0xFF 0x00 is none.
        while (at < size && bytes[at] != markerStart)
            ++at;
        while (at < size && bytes[at] == markerStart)
            ++at;
        if (at >= size)
            return frame;
        const uchar marker = bytes[at++];
        if (marker == 0x00 || standsAlone(marker))
            continue;
        if (marker == startOfScan && framed && size - at >= 3)
            frame.firstScanComponents = bytes[at + 2];
        // The decoder refuses image data that no frame header describes.
        if (marker == endOfImage || marker == startOfScan || size - at < 2)
            return frame;
        if (isFrameHeader(marker) && !framed) {
            // Its length, the sample precision, the height, the width.
            if (size - at < 7)
                return frame;
            readFrameHeader(bytes + at, size - at, marker, frame);
            if (frame.size.isEmpty())
                return frame;
            framed = true;
        }
        // A length below its own two bytes skips nothing more, as in the decoder.
        at += std::max(bigEndian16(bytes + at), 2);
    }
}

QSize declaredSize(const char *data, qsizetype size)
{
    return readFrame(data, size).size;
}

} // namespace JpegHeader
