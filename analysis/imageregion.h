#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <memory>

/**
 * One block of memory for all decoded images of a stack, handed out as
 * Format_RGB32 images of one size, one per slot.
 *
 * Fresh memory costs a page fault on its first touch, and a 40-image stack
 * touches about 12,000 pages; the block asks the kernel for transparent huge
 * pages, which cut that to a few dozen, and is faulted in at once (its first
 * 256 MiB) before the constructor returns. Each image keeps the block alive,
 * so it is unmapped when the region and the last image over it are gone. An
 * empty region (a size QImage does not take, or no memory) hands out null
 * images, and callers then let the images allocate their own pixels.
 */
class ImageRegion {
public:
    ImageRegion() = default;
    ImageRegion(const QSize &size, int count);

    // The size of a transparent huge page on x86-64 and most other Linux targets.
    static constexpr std::size_t hugePage = std::size_t(2) << 20;
    // About 200 camera frames; faulting it in takes some tens of milliseconds.
    static constexpr std::size_t populatedAtOnce = std::size_t(256) << 20;

    /** Bytes mapped for slots of length bytes in all: what the region adds to the address space. */
    static std::size_t mappedLength(std::size_t length);

    bool isEmpty() const { return !m_block; }
    int count() const { return m_count; }

    /** An image over slot index; null for an empty region or a slot outside it. */
    QImage image(int index) const;

private:
    struct Block;

    std::shared_ptr<Block> m_block;
    QSize m_size;
    int m_count = 0;
    qsizetype m_bytesPerImage = 0;
};
