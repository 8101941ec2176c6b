#pragma once

#include <cstddef>

// The memory behind a channel's reply buffer. Small blocks live on the heap;
// large ones in a mapping of their own, grown without copying, backed by huge
// pages where the system allows (far fewer page faults to fill a long body),
// and handed straight back to the system when released.
namespace ReplyStorage {

/*!
    Makes the block at \a *data, of \a *capacity bytes, hold at least
    \a needed bytes, keeping its first \a used bytes. Grows by at least
    doubling, so a long body is not moved again and again. Returns false,
    with the block unchanged, when the memory cannot be had.
*/
bool grow(char **data, std::size_t *capacity, std::size_t used, std::size_t needed);

//! Frees a block that grow() or malloc() gave, of \a capacity bytes.
void release(char *data, std::size_t capacity);

} // namespace ReplyStorage
