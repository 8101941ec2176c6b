#include "imageregion.h"

#include "imagememory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace {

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

// A block of at least one huge page lies in huge pages to its end: a tail
// in small pages would cost a fault for each of up to 511 pages, where the
// huge page over it costs one and holds less than a huge page more.
std::size_t inWholeHugePages(std::size_t length)
{
    constexpr std::size_t page = ImageRegion::hugePage;
    return length < page ? 0 : (length + page - 1) / page * page;
}

} // namespace

std::size_t ImageRegion::mappedLength(std::size_t length)
{
    // One huge page more, so the images can start on a huge-page boundary.
    return std::max(length, inWholeHugePages(length)) + hugePage;
}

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
    const std::size_t inHugePages = inWholeHugePages(length);

    if (!ImageMemory::allocationAllowed())
        return;
    std::shared_ptr<Block> block;
    try {
        block = std::make_shared<Block>();
    } catch (const std::bad_alloc &) {
        return;
    }
    block->mappedLength = mappedLength(length);
    void *mapping = mmap(nullptr, block->mappedLength, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return;
    block->mapping = mapping;
    const auto address = reinterpret_cast<std::uintptr_t>(mapping);
    block->start = static_cast<uchar *>(mapping) + ((hugePage - address % hugePage) % hugePage);
#ifdef MADV_HUGEPAGE
    // Without huge pages the block still works.
    if (inHugePages > 0)
        madvise(block->start, inHugePages, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // Faulted in here with one call, up to a bound: a page faulted in by the
    // first write to it costs several times its share of one call for many,
    // and a decoder faulting in a huge page of its slot can be preempted while
    // the kernel clears it, holding up the others writing to the block. The
    // bound keeps the wait before the first image short; the rest of a larger
    // block comes in as its slots are written.
    madvise(block->start, std::min(length, populatedAtOnce), MADV_POPULATE_WRITE);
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
    auto *holder = new (std::nothrow) std::shared_ptr<Block>(m_block);
    if (!holder)
        return QImage();
    QImage image(
        m_block->start + qsizetype(index) * m_bytesPerImage, m_size.width(), m_size.height(),
        qsizetype(m_size.width()) * 4, QImage::Format_RGB32,
        [](void *info) { delete static_cast<std::shared_ptr<Block> *>(info); }, holder);
    // A null image never takes the holder over, and would keep the block mapped.
    if (image.isNull())
        delete holder;
    return image;
}
