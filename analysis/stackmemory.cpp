/*
 * Judges whether a stack's images fit in the memory this process can get. machine() gathers
 * physical memory, the address-space soft limit, the smallest cgroup room over the folders
 * CgroupFiles::ownUpward() lists, and current mapped and resident use from /proc/self/statm.
 * problemWith() checks a LoadNeed against each in turn and returns a sentence part for the user on
 * the first one exceeded, or an empty string. setLimitForTests() replaces the real readings with
 * its limit and twice that as physical memory.
 */
#include "stackmemory.h"

#include "cgroupfiles.h"

#include <QFile>
#include <QImageReader>

#include <unistd.h>

#include <algorithm>
#include <limits>

namespace StackMemory {

namespace {

constexpr qint64 megabyte = qint64(1) << 20;

qint64 testLimit = 0;

qint64 physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Zero when either reading fails, which problemWith() takes as no physical limit.
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

// A whole-number file: memory.current, or a limit in memory.max.
qint64 bytesOf(const QByteArray &text)
{
    bool ok = false;
    const qint64 bytes = text.trimmed().toLongLong(&ok);
    return ok && bytes >= 0 ? bytes : -1;
}

QString tooLittle(qint64 need, qint64 room)
{
    // Need rounds up and room rounds down to whole megabytes, a negative room shown as 0: a need
    // of 1,500,000 bytes reads 2 MB.
    return QStringLiteral("its images would need %1 MB, more than the %2 MB this computer can give")
        .arg((need + megabyte - 1) / megabyte)
        .arg(std::max<qint64>(room, 0) / megabyte);
}

} // namespace

qint64 addressSpaceLimitOf(rlim_t soft)
{
    // An unlimited soft limit reads as 0, meaning no limit; a finite one is clamped to fit qint64.
    if (soft == RLIM_INFINITY)
        return 0;
    return qint64(std::min<rlim_t>(soft, rlim_t(std::numeric_limits<qint64>::max())));
}

qint64 addressSpaceLimit()
{
    rlimit limit {};
    return getrlimit(RLIMIT_AS, &limit) == 0 ? addressSpaceLimitOf(limit.rlim_cur) : 0;
}

qint64 memoryMaxOf(const QByteArray &memoryMax)
{
    return bytesOf(memoryMax);
}

qint64 cgroupRoom(const QStringList &folders)
{
    // -1 means no folder gave a limit; a memory.max that is not a whole number, such as "max",
    // skips its folder.
    qint64 room = -1;
    for (const QString &folder : folders) {
        const qint64 max
            = memoryMaxOf(CgroupFiles::readSmall(folder + QStringLiteral("/memory.max")));
        if (max < 0)
            continue;
        // Without a reading of its use, the limit alone.
        const qint64 current
            = bytesOf(CgroupFiles::readSmall(folder + QStringLiteral("/memory.current")));
        // Room is the limit less current use, never below zero: 512 MiB with 200 MiB used leaves
        // 312 MiB; the smallest room over all folders wins.
        const qint64 left = std::max<qint64>(max - std::max<qint64>(current, 0), 0);
        room = room < 0 ? left : std::min(room, left);
    }
    return room;
}

Usage usageOf(const QByteArray &statm, qint64 pageSize)
{
    // "size resident shared text lib data dirty", in pages.
    const QList<QByteArray> fields = statm.simplified().split(' ');
    Usage usage;
    // Fewer than two fields or a page size that is not positive leave both figures at zero.
    if (fields.size() < 2 || pageSize <= 0)
        return usage;
    usage.mapped = std::max<qint64>(fields.at(0).toLongLong(), 0) * pageSize;
    usage.resident = std::max<qint64>(fields.at(1).toLongLong(), 0) * pageSize;
    return usage;
}

Machine machine()
{
    Machine machine;
    if (testLimit > 0) {
        machine.physical = 2 * testLimit;
        machine.addressSpaceLimit = testLimit;
        return machine;
    }
    machine.physical = physicalMemory();
    machine.addressSpaceLimit = addressSpaceLimit();
    machine.cgroupRoom = cgroupRoom(CgroupFiles::ownUpward());
    machine.used = usageOf(
        CgroupFiles::readSmall(QStringLiteral("/proc/self/statm")), sysconf(_SC_PAGESIZE));
    return machine;
}

qint64 allocationLimit()
{
    // QImageReader's allocation limit is in megabytes; a negative one counts as 0.
    return qint64(std::max(QImageReader::allocationLimit(), 0)) * megabyte;
}

void setLimitForTests(qint64 bytes)
{
    testLimit = bytes;
}

QString problemWith(const LoadNeed &need, const Machine &machine)
{
    if (machine.addressSpaceLimit > 0) {
        // Address space is measured against what is already mapped, while the two resident checks
        // below use resident memory.
        const qint64 room = machine.addressSpaceLimit - machine.used.mapped;
        if (need.addressSpace > room)
            return tooLittle(need.addressSpace, room);
    }
    // Half of it, so the rest of the system keeps room.
    if (machine.physical > 0) {
        // Room goes negative once use passes half of physical memory, so any need fails and the
        // message shows 0 MB.
        const qint64 room = machine.physical / 2 - machine.used.resident;
        if (need.resident > room)
            return tooLittle(need.resident, room);
    }
    if (machine.cgroupRoom >= 0 && need.resident > machine.cgroupRoom)
        return tooLittle(need.resident, machine.cgroupRoom);
    return {};
}

QString problem(const QByteArray &file, const StackFile::Layout &layout)
{
    return problemWith(loadNeed(file, layout, allocationLimit()), machine());
}

} // namespace StackMemory
