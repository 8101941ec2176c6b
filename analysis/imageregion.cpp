#include "imageregion.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <system_error>
#include <thread>

namespace {

// The size of a transparent huge page on x86-64 and most other Linux targets.
constexpr std::size_t hugePage = std::size_t(2) << 20;
// The prefault asks for this much at a time, so a region that goes before it
// is done stops it within a millisecond or two.
constexpr std::size_t prefaultStep = 4 * hugePage;

// QImage refuses some sizes whose pixels would fit in memory (a line of more
// than INT_MAX bits); an image over a slot of such a size would be null. The
// probe's pixels are never touched.
bool imageTakes(const QSize &size)
{
    uchar probe[4];
    return !QImage(
        probe, size.width(), size.height(), qsizetype(size.width()) * 4, QImage::Format_RGB32)
                .isNull();
}

} // namespace

struct ImageRegion::Block {
    void *mapping = nullptr;
    std::size_t mappedLength = 0;
    uchar *start = nullptr; // the first huge-page boundary in the mapping

    ~Block()
    {
        if (mapping)
            munmap(mapping, mappedLength);
    }
};

// The thread that faults the block in: asked to stop and joined when the
// last copy of the region goes, so no load leaves a thread behind.
struct ImageRegion::Prefault {
    std::atomic<bool> stopping { false };
    std::thread thread;

    ~Prefault()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }
};

ImageRegion::ImageRegion(const QSize &size, int count)
{
    if (size.isEmpty() || count <= 0 || !imageTakes(size))
        return;
    const std::size_t limit = std::numeric_limits<qsizetype>::max() / 2;
    const std::size_t bytesPerImage = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    if (std::size_t(size.width()) > limit / 4 / std::size_t(size.height())
        || bytesPerImage > limit / std::size_t(count))
        return;
    const std::size_t length = bytesPerImage * std::size_t(count);

    auto block = std::make_shared<Block>();
    // One huge page more, so the images can start on a huge-page boundary.
    block->mappedLength = length + hugePage;
    void *mapping = mmap(nullptr, block->mappedLength, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    block->mapping = mapping;
    const auto address = reinterpret_cast<std::uintptr_t>(mapping);
    block->start = static_cast<uchar *>(mapping) + ((hugePage - address % hugePage) % hugePage);
#ifdef MADV_HUGEPAGE
    // Only whole huge pages: a huge page over the tail would hold more memory
    // than the images need. Without huge pages the block still works.
    if (const std::size_t whole = length / hugePage * hugePage)
        madvise(block->start, whole, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // Clearing fresh pages is a large part of a first decode into them. A
    // helper asks the kernel to fault the block in, front to back, the order in
    // which the slots are filled, while the decoder works on the slots before;
    // it only maps pages and touches no pixel, so it shares no data with the
    // event loop's thread. It holds the block, whatever goes first. Without the
    // helper the decoder faults the pages itself.
    auto prefault = std::make_shared<Prefault>();
    try {
        prefault->thread = std::thread([block, length, stopping = &prefault->stopping] {
            for (std::size_t done = 0; done < length && !stopping->load(); done += prefaultStep) {
                if (madvise(block->start + done, std::min(prefaultStep, length - done),
                        MADV_POPULATE_WRITE)
                    != 0)
                    return;
            }
        });
        m_prefault = std::move(prefault);
    } catch (const std::system_error &) {
    }
#endif
    m_block = std::move(block);
    m_size = size;
    m_count = count;
    m_bytesPerImage = qsizetype(bytesPerImage);
}

QImage ImageRegion::image(int index) const
{
    if (!m_block || index < 0 || index >= m_count)
        return QImage();
    // Each image holds a reference to the block, dropped when its last copy goes.
    auto *holder = new std::shared_ptr<Block>(m_block);
    QImage image(
        m_block->start + qsizetype(index) * m_bytesPerImage, m_size.width(), m_size.height(),
        qsizetype(m_size.width()) * 4, QImage::Format_RGB32,
        [](void *info) { delete static_cast<std::shared_ptr<Block> *>(info); }, holder);
    // A null image never takes the holder over, and would keep the block mapped.
    if (image.isNull())
        delete holder;
    return image;
}
