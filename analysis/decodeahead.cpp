#include "decodeahead.h"

#include "imagememory.h"
#include "jpegheader.h"
#include "pixelcopy.h"
#include "usablecores.h"

#include <QImageReader>

#include <algorithm>
#include <exception>
#include <new>
#include <utility>

namespace {

// Helpers for the cores the load may use, as measured. On one core a helper
// only takes turns with the event loop, which then decodes each image itself.
// From two cores on, three helpers kept ahead of the passes best, also with
// the cores shared with other programs; a fourth gained nothing.
unsigned helpersFor(int cores)
{
    return cores <= 1 ? 0u : DecodeAhead::maxHelpers;
}

// Images decoded and not yet taken stay few: a stack whose images do not fit
// the slots given (grey JPEGs) gets new images, and those should not all be
// alive at once.
constexpr qsizetype lookAhead = 4;

// Room a decode needs beside its image, with the other helpers' decodes under
// way: the JPEG library's buffers and the reader's own lists, which throw
// where they find no memory. A progressive 640 by 480 image takes under 2 MB.
constexpr qint64 decoderRoom = qint64(8) << 20;

qint64 rgb32Bytes(const QSize &size)
{
    return qint64(size.width()) * size.height() * 4;
}

// Sizes over the reader's allocation limit are refused whatever the memory.
bool readerTakes(const QSize &size)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;
    return !size.isEmpty() && (limit <= 0 || rgb32Bytes(size) <= limit);
}

} // namespace

void DecodeAhead::start(const QByteArray &file, const QVector<StackFile::ByteRange> &ranges,
    QVector<QImage> targets, bool withStretch, AlreadyDecoded already)
{
    stop();
    m_file = file;
    m_already = std::move(already);
    m_ranges = ranges;
    m_images = std::move(targets);
    m_images.resize(ranges.size());
    // Every thread indexes the vectors: none may detach them from here on.
    m_ranges.detach();
    m_images.detach();
    m_ready.assign(std::size_t(ranges.size()), false);
    m_stretch.assign(std::size_t(ranges.size()), std::nullopt);
    m_outOfMemory.assign(std::size_t(ranges.size()), false);
    m_withStretch = withStretch;
    m_next = 0;
    m_taken = 0;
    m_stopping = false;
    const unsigned helpers = helpersFor(usableCores());
    const std::size_t count = std::min<std::size_t>(helpers, std::size_t(ranges.size()));
    try {
        // Room for all first, so that no growth can fail once helpers run:
        // with joinable threads, that would end the program.
        m_helpers.reserve(count);
        for (std::size_t k = 0; k < count; ++k)
            m_helpers.emplace_back([this] { decodeUntilDone(); });
    } catch (const std::exception &) {
        // No thread or no memory to be had: fewer helpers; with none, take()
        // decodes each image itself.
    }
}

void DecodeAhead::decodeUntilDone()
{
    for (;;) {
        qsizetype j = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wanted.wait(lock, [&] { return m_stopping || m_next < m_taken + lookAhead; });
            if (m_stopping || m_next >= m_ranges.size())
                return;
            j = m_next++;
        }
        // Image j is this helper's alone until it is marked ready.
        bool outOfMemory = false;
        QImage image = decode(j, std::move(m_images[j]), &outOfMemory);
        // The histograms read the pixels while they are in this core's cache,
        // and the event loop's thread is spared them.
        std::optional<ContrastStretch> stretch;
        if (m_withStretch && image.format() == QImage::Format_RGB32)
            stretch = contrastStretch(image);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_images[j] = std::move(image);
        m_stretch[std::size_t(j)] = stretch;
        m_outOfMemory[std::size_t(j)] = outOfMemory;
        m_ready[std::size_t(j)] = true;
        m_decoded.notify_all();
    }
}

// The same bytes decode to the same pixels. A null image for want of memory
// sets outOfMemory.
QImage DecodeAhead::decode(qsizetype index, QImage target, bool *outOfMemory) const
{
    if (index == m_already.index && !m_already.image.isNull()) {
        if (copyPixelsInto(target, m_already.image))
            return target;
        return m_already.image;
    }
    // Memory runs out here, where it can be told, rather than in the decoder,
    // which fails as damaged bytes do, or throws from the reader's own lists.
    const QSize size = declaredSize(index);
    const qint64 room = decoderRoom + (target.isNull() ? rgb32Bytes(size) : 0);
    if (readerTakes(size) && !ImageMemory::hasRoomFor(room)) {
        *outOfMemory = true;
        return QImage();
    }
    try {
        QImage image = StackFile::decodeRange(m_file, m_ranges.at(index), std::move(target));
        *outOfMemory = image.isNull() && readerTakes(size) && !ImageMemory::hasRoomFor(room);
        return image;
    } catch (const std::bad_alloc &) {
        *outOfMemory = true;
        return QImage();
    }
}

QSize DecodeAhead::declaredSize(qsizetype index) const
{
    const StackFile::ByteRange range = m_ranges.at(index);
    if (range.begin < 0 || range.length <= 0 || range.begin > m_file.size() - range.length)
        return QSize();
    return JpegHeader::declaredSize(m_file.constData() + range.begin, range.length);
}

QImage DecodeAhead::take(int index, std::optional<ContrastStretch> *stretch, bool *outOfMemory)
{
    if (stretch)
        stretch->reset();
    if (outOfMemory)
        *outOfMemory = false;
    if (index < 0 || index >= m_images.size())
        return {};
    if (m_helpers.empty()) {
        // Handed over once, as the helpers' images are.
        if (m_ready[std::size_t(index)])
            return {};
        m_ready[std::size_t(index)] = true;
        QImage target = std::exchange(m_images[index], {});
        bool ranShort = false;
        QImage image = decode(index, std::move(target), &ranShort);
        if (outOfMemory)
            *outOfMemory = ranShort;
        return image;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // It and the images before it count as taken, so the helpers may reach it
    // and go on past it while it is waited for.
    m_taken = std::max<qsizetype>(m_taken, index + 1);
    m_wanted.notify_all();
    m_decoded.wait(lock, [&] { return bool(m_ready[std::size_t(index)]); });
    if (stretch)
        *stretch = m_stretch[std::size_t(index)];
    if (outOfMemory)
        *outOfMemory = m_outOfMemory[std::size_t(index)];
    return std::exchange(m_images[index], {});
}

void DecodeAhead::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wanted.notify_all();
    for (std::thread &helper : m_helpers)
        helper.join();
    m_helpers.clear();
    m_images.clear();
    m_ranges.clear();
    m_ready.clear();
    m_stretch.clear();
    m_outOfMemory.clear();
    m_file = QByteArray();
    m_already = {};
}
