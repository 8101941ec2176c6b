#pragma once

#include "loadneed.h"
#include "stackfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <sys/resource.h>

// Whether a stack's images fit in what the machine can still give, before
// anything decodes: a stack file of a few kilobytes can declare gigabytes of
// pixels, and decoding them all would exhaust the machine.
namespace StackMemory {

//! What the process holds already.
struct Usage {
    qint64 mapped = 0; // its mapped size (VmSize)
    qint64 resident = 0; // its resident size (VmRSS)
};

//! The bounds that hold for the process, and what it uses of them.
struct Machine {
    qint64 physical = 0; // bytes of physical memory; 0 or less: unknown
    qint64 addressSpaceLimit = 0; // RLIMIT_AS; 0: none
    qint64 cgroupRoom = -1; // what the tightest cgroup memory.max leaves; -1: none
    Usage used;
};

//! A soft RLIMIT_AS in bytes: 0 for none, and at most what qint64 holds.
qint64 addressSpaceLimitOf(rlim_t soft);

//! addressSpaceLimitOf() the process's own soft limit.
qint64 addressSpaceLimit();

//! The bytes a cgroup v2 "memory.max" text allows; -1 for no limit ("max") or a text not
//! understood.
qint64 memoryMaxOf(const QByteArray &memoryMax);

/*!
    The least room that "memory.max" less "memory.current" leaves in any of
    \a folders (from CgroupFiles::upward()); -1 when none sets a limit.
*/
qint64 cgroupRoom(const QStringList &folders);

//! The mapped and resident size from the text of /proc/self/statm, in pages of \a pageSize bytes.
Usage usageOf(const QByteArray &statm, qint64 pageSize);

//! The calling process's bounds and usage, or the test's bound (see setLimitForTests()).
Machine machine();

//! The JPEG reader's allocation limit in bytes; 0 for none.
qint64 allocationLimit();

/*!
    Makes machine() a machine that can give exactly \a bytes, in address
    space and resident memory, with nothing used yet; for tests. 0 gives the
    machine's own bounds back.
*/
void setLimitForTests(qint64 bytes);

/*!
    Why \a need does not fit in what \a machine can still give, as a sentence
    part for the user: what each bound leaves after what the process uses,
    for the mapped size the address-space limit, for the resident size half
    the physical memory and the cgroup's room. Empty when it fits.
*/
QString problemWith(const LoadNeed &need, const Machine &machine);

//! problemWith() the stack of \a file on this machine.
QString problem(const QByteArray &file, const StackFile::Layout &layout);

} // namespace StackMemory
