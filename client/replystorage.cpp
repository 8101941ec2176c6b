/*
 * Hands out reply buffers from malloc below 2 MiB and from anonymous mappings from 2 MiB on. The
 * capacity kept with a block is the only record of which kind it is. So allocate, grow and release
 * must all see the same capacity for one block.
 */
#include "replystorage.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {

// Blocks from this size on get a mapping of their own, in whole huge pages.
constexpr std::size_t mappedFrom = std::size_t(2) << 20;

std::size_t roundedToMapping(std::size_t size)
{
    // Rounds up to whole 2 MiB units: 3 MiB becomes 4 MiB, and exactly 2 MiB stays 2 MiB.
    return (size + mappedFrom - 1) / mappedFrom * mappedFrom;
}

char *mapped(char *old, std::size_t oldCapacity, std::size_t capacity, std::size_t used)
{
    void *block = nullptr;
    if (oldCapacity >= mappedFrom) {
        // An existing mapping is resized by the kernel, which may move it, and its bytes are not
        // copied through memcpy.
        block = mremap(old, oldCapacity, capacity, MREMAP_MAYMOVE);
    } else {
        block = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block != MAP_FAILED) {
            if (used > 0)
                std::memcpy(block, old, used);
            // The heap block is freed only once the new mapping exists, so if mmap fails the
            // caller's block is untouched.
            std::free(old);
        }
    }
    if (block == MAP_FAILED)
        return nullptr;
    // Only a hint: without transparent huge pages the block works the same.
    madvise(block, capacity, MADV_HUGEPAGE);
    return static_cast<char *>(block);
}

} // namespace

namespace ReplyStorage {

char *allocate(std::size_t capacity)
{
    if (capacity >= mappedFrom)
        return mapped(nullptr, 0, capacity, 0);
    return static_cast<char *>(std::malloc(capacity));
}

bool grow(char **data, std::size_t *capacity, std::size_t used, std::size_t needed)
{
    if (needed <= *capacity)
        return true;
    // Doubles unless needed is larger: capacity 1000 with needed 1500 gives 2000, and needed 5000
    // gives 5000.
    std::size_t grown = *capacity * 2 > needed ? *capacity * 2 : needed;
    char *block = nullptr;
    if (grown >= mappedFrom) {
        grown = roundedToMapping(grown);
        block = mapped(*data, *capacity, grown, used);
    } else {
        // realloc leaves the old block in place when it fails, so returning false below keeps the
        // caller's data.
        block = static_cast<char *>(std::realloc(*data, grown));
    }
    if (!block)
        return false;
    *data = block;
    *capacity = grown;
    return true;
}

void release(char *data, std::size_t capacity)
{
    if (capacity >= mappedFrom)
        munmap(data, capacity);
    else
        std::free(data);
}

} // namespace ReplyStorage
