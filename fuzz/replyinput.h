#pragma once

// How the fuzz targets of the server's text replies turn the fuzzer's bytes
// into the reply text the client reads.

#include "fuzzcheck.h"
#include "replytext.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The reply text of exactly the input; read from a copy of its own size, so
// the sanitizer sees any read past the end.
inline QString replyInput(const uint8_t *data, size_t size)
{
    const std::vector<char> bytes(data, data + size);
    const QString text = replyText(bytes.empty() ? nullptr : bytes.data(), int(size));
    check(text.size() <= qsizetype(size), "more text than bytes");
    return text;
}
