#include "stackmemory.h"

#include "jpegheader.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace StackMemory {

namespace {

// Every image is RGB32 once processed, a grey one too.
constexpr qint64 bytesPerPixel = 4;
constexpr qint64 megabyte = qint64(1) << 20;

qint64 testLimit = 0;

qint64 declaredBytes(const QByteArray &file, StackFile::ByteRange range)
{
    if (range.begin < 0 || range.length <= 0 || range.begin > file.size() - range.length)
        return 0;
    const QSize size = JpegHeader::declaredSize(file.constData() + range.begin, range.length);
    return size.isEmpty() ? 0 : qint64(size.width()) * size.height() * bytesPerPixel;
}

qint64 physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

qint64 addressSpaceLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return qint64(std::min<rlim_t>(limit.rlim_cur, rlim_t(std::numeric_limits<qint64>::max())));
}

} // namespace

qint64 loadBytes(const QByteArray &file, const StackFile::Layout &layout)
{
    // The ranges do not overlap and a declared size takes 11 bytes of them at
    // least, so a file of up to 2 GiB sums to less than 2^62.
    qint64 total = 0;
    qint64 largest = 0;
    for (int j = 0; j < layout.indexLines; ++j) {
        const qint64 bytes = declaredBytes(file, layout.range(j));
        total += bytes;
        largest = std::max(largest, bytes);
    }
    // Each image lives in its own slot of the load's image region or in
    // pixels of its own; processing writes into it, and its display buffer
    // and mark layer share pixels until marks are drawn.
    return total + 3 * largest;
}

qint64 boundOf(qint64 physicalBytes, qint64 addressSpaceLimit)
{
    const qint64 half = physicalBytes / 2;
    if (half <= 0 || addressSpaceLimit <= 0)
        return std::max<qint64>(std::max(half, addressSpaceLimit), 0);
    return std::min(half, addressSpaceLimit);
}

qint64 limit()
{
    return testLimit > 0 ? testLimit : boundOf(physicalMemory(), addressSpaceLimit());
}

void setLimitForTests(qint64 bytes)
{
    testLimit = bytes;
}

QString problem(const QByteArray &file, const StackFile::Layout &layout)
{
    const qint64 need = loadBytes(file, layout);
    const qint64 available = limit();
    // Nothing known of the machine bounds nothing.
    if (available <= 0 || need <= available)
        return {};
    return QStringLiteral("its images would need %1 MB, more than the %2 MB this computer can give")
        .arg((need + megabyte - 1) / megabyte)
        .arg(available / megabyte);
}

} // namespace StackMemory
