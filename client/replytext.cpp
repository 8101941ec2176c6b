/*
 * Turns raw reply bytes into a QString, stopping at the first zero byte or at length, whichever
 * comes first.
 */
#include "replytext.h"

#include "myhttp.h"

#include <cstring>

QString replyText(const char *data, int length)
{
    if (!data || length <= 0)
        return QString();
    // memchr looks only within length, so an unterminated buffer is never read past its end.
    const void *zero = std::memchr(data, 0, size_t(length));
    const qsizetype end = zero ? static_cast<const char *>(zero) - data : length;
    return QString::fromLatin1(data, end);
}

QString replyText(MyHTTP *channel)
{
    return replyText(channel->data(), channel->length());
}
