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

// TEM and RST0 to RST7 carry no length; nor does a repeated SOI.
bool standsAlone(uchar marker)
{
    return marker == 0x01 || (marker >= 0xD0 && marker <= startOfImage);
}

int bigEndian16(const uchar *at)
{
    return (at[0] << 8) | at[1];
}

} // namespace

QSize declaredSize(const char *data, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    if (size < 2 || bytes[0] != markerStart || bytes[1] != startOfImage)
        return {};
    qsizetype at = 2;
    for (;;) {
        // Fill bytes 0xFF may precede a marker, and 0xFF 0x00 is none.
        while (at < size && bytes[at] != markerStart)
            ++at;
        while (at < size && bytes[at] == markerStart)
            ++at;
        if (at >= size)
            return {};
        const uchar marker = bytes[at++];
        if (marker == 0x00 || standsAlone(marker))
            continue;
        // The decoder refuses image data that no frame header describes.
        if (marker == endOfImage || marker == startOfScan || size - at < 2)
            return {};
        if (isFrameHeader(marker)) {
            // Its length, the sample precision, the height, the width.
            if (size - at < 7)
                return {};
            const int height = bigEndian16(bytes + at + 3);
            const int width = bigEndian16(bytes + at + 5);
            if (width == 0 || height == 0)
                return {};
            return QSize(width, height);
        }
        // A length below its own two bytes skips nothing more, as in the decoder.
        at += std::max(bigEndian16(bytes + at), 2);
    }
}

} // namespace JpegHeader
