#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The control-group files that bound the process: cgroup v2 only, whose
// hierarchy is mounted at /sys/fs/cgroup.
namespace CgroupFiles {

//! The first 4 KiB of the file at \a path; empty when it cannot be read.
QByteArray readSmall(const QString &path);

/*!
    The folders of the cgroup named in \a procSelfCgroup (the text of
    /proc/self/cgroup) and of each of its ancestors up to the root of the v2
    hierarchy mounted at \a root, the root included, own cgroup first; empty
    when the process has no v2 cgroup. A limit on any of them holds for the
    process. The root counts too: in a container with a cgroup namespace of
    its own the root is the container's cgroup, whose files hold its limits;
    the host's root has none.
*/
QStringList upward(const QString &root, const QByteArray &procSelfCgroup);

//! upward() for the calling process.
QStringList ownUpward();

} // namespace CgroupFiles
