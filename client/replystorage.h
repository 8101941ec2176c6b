#pragma once

#include <cstddef>

// The memory behind a channel's reply buffer. Small blocks live on the heap;
// large ones in a mapping of their own, grown without copying, backed by huge
// pages where the system allows (far fewer page faults to fill a long body),
// and handed straight back to the system when released.
namespace ReplyStorage {

//! A block of \a capacity bytes, or null when the memory cannot be had.
char *allocate(std::size_t capacity);

/*!
    Makes the block at \a *data, of \a *capacity bytes, hold at least
    \a needed bytes, keeping its first \a used bytes. \a *data must come
    from allocate() or grow(), with the capacity they gave. Grows by at least
    doubling, so a long body is not moved again and again. Returns false,
    with the block unchanged, when the memory cannot be had.
*/
bool grow(char **data, std::size_t *capacity, std::size_t used, std::size_t needed);

/*!
    Frees a block that allocate() or grow() gave. \a capacity must be the
    one they gave with it: it tells a mapping from a heap block, so a block
    from anywhere else (malloc() included) must never be passed here.
*/
void release(char *data, std::size_t capacity);

} // namespace ReplyStorage
