// Feeds arbitrary bytes to the stack file reader: the whole-file layout, the
// decoding of every image range, the images' declared sizes and what they
// take in memory, and the main window's 500-byte header scan. The number
// scans are also checked against the C library's sscanf, and the declared
// size against the size the JPEG reader reads.

#include "fuzzcheck.h"
#include "jpegheader.h"
#include "stackfile.h"
#include "stackfile_scan.h"
#include "stackmemory.h"

#include <QBuffer>
#include <QImageReader>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

// The size read from the markers alone is the one the JPEG reader reads from
// the header wherever it reads one, so that no image escapes the memory bound.
void checkDeclaredSize(const QByteArray &bytes)
{
    const QSize declared = JpegHeader::declaredSize(bytes.constData(), bytes.size());
    check(declared == QSize() || (declared.width() > 0 && declared.height() > 0),
        "a declared size without pixels");
    QByteArray shared = bytes;
    QBuffer buffer(&shared);
    buffer.open(QIODevice::ReadOnly);
    const QSize read = QImageReader(&buffer, "JPEG").size();
    check(!read.isValid() || declared == read, "the declared size differs from the reader's");
}

void checkLayout(const QByteArray &file, const StackFile::Layout &layout)
{
    if (!layout.ok) {
        check(!layout.error.isEmpty(), "a refused file without a reason");
        check(layout.range(0).length == 0, "a refused file with an image range");
        return;
    }
    check(layout.imageCount >= 2, "a stack of fewer than two images accepted");
    check(layout.indexLines == layout.imageCount + (layout.hasNeighbors ? 8 : 0),
        "index size does not follow the image count");
    qsizetype next = layout.imageDataStart + layout.imageOffsets.at(0);
    for (int j = 0; j < layout.indexLines; ++j) {
        const StackFile::ByteRange range = layout.range(j);
        check(range.begin == next, "image ranges are not back to back");
        check(range.length >= 0 && range.begin >= 0 && range.begin + range.length <= file.size(),
            "image range outside the file");
        next = range.begin + range.length;
        const QImage image = StackFile::decodeImage(file, layout, j);
        const DecoderCost cost = decoderCost(
            file.constData() + range.begin, range.length, StackMemory::allocationLimit());
        check(
            image.isNull() || (cost.size == image.size() && cost.imageBytes >= image.sizeInBytes()),
            "an image that decodes beyond what the memory bound counts");
        checkDeclaredSize(QByteArray::fromRawData(file.constData() + range.begin, range.length));
    }
    const LoadNeed need = loadNeed(file, layout, StackMemory::allocationLimit());
    check(need.resident >= 0 && need.addressSpace >= need.resident, "a memory need out of order");
    check(next == file.size(), "the last image does not end at the end of the file");
    const StackFile::ByteRange last = layout.range(layout.imageCount - 1);
    check(last.begin + last.length == layout.imageDataStart + layout.endOfStackData,
        "the last stack image does not end at the end of the stack data");
    const QImage preview = StackFile::decodePreview(file, layout);
    const QVector<QImage> neighbors = StackFile::decodeNeighbors(file, layout, preview);
    check(neighbors.size() == (layout.hasNeighbors ? 9 : 0), "wrong number of neighbour images");
}

// Our scan of one number against sscanf on a terminated copy of the same bytes.
void checkNumbers(const uint8_t *data, size_t size)
{
    const std::vector<char> bytes(data, data + std::min<size_t>(size, 64));
    std::vector<char> terminated = bytes;
    terminated.push_back('\0');

    float expectedFloat = 0.0f, actualFloat = 0.0f;
    int used = -1;
    const bool cFloat = std::sscanf(terminated.data(), "%f%n", &expectedFloat, &used) == 1;
    StackFile::ScanCursor floats(bytes.data(), bytes.data() + bytes.size());
    check(floats.readFloat(&actualFloat) == cFloat, "%f accepts differently from sscanf");
    if (cFloat) {
        check(std::memcmp(&expectedFloat, &actualFloat, sizeof(float)) == 0,
            "%f value differs from sscanf");
        check(floats.position() - bytes.data() == used, "%f length differs from sscanf");
    }

    int expectedInt = 0, actualInt = 0;
    used = -1;
    const bool cInt = std::sscanf(terminated.data(), "%i%n", &expectedInt, &used) == 1;
    StackFile::ScanCursor ints(bytes.data(), bytes.data() + bytes.size());
    check(ints.readInt(&actualInt) == cInt, "%i accepts differently from sscanf");
    if (cInt) {
        check(expectedInt == actualInt, "%i value differs from sscanf");
        check(ints.position() - bytes.data() == used, "%i length differs from sscanf");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The JPEG plugin loads without an application object, and without one
    // the C library stays in the C locale that the sscanf reference needs.
    // The decoder's complaints about broken data would drown the log.
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No copy: the sanitizer then sees any read past the fuzzer's bytes.
    const QByteArray file
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    StackInfo info;
    checkLayout(file, StackFile::readLayout(file, info));
    checkDeclaredSize(file);

    const size_t blockSize = std::min<size_t>(size, StackFile::HeaderBlockSize);
    const std::vector<char> block(data, data + blockSize);
    StackInfo header;
    StackFile::scanHeader(block.data(), qsizetype(block.size()), header);

    checkNumbers(data, size);
    return 0;
}
