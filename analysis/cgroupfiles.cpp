/*
 * Reads the process's v2 cgroup path from the text of /proc/self/cgroup, then lists its folder
 * under the root and each ancestor's, cutting one path segment per step.
 */
#include "cgroupfiles.h"

#include <QFile>

#include <algorithm>

namespace CgroupFiles {

QByteArray readSmall(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

QStringList upward(const QString &root, const QByteArray &procSelfCgroup)
{
    // The v2 hierarchy's line reads "0::/path".
    QByteArray path;
    bool found = false;
    for (const QByteArray &line : procSelfCgroup.split('\n')) {
        if (line.startsWith("0::/")) {
            // mid(3) keeps the leading slash: "0::/a/b" gives "/a/b".
            path = line.mid(3).trimmed();
            found = true;
        }
    }
    QStringList folders;
    if (!found)
        return folders;
    for (;;) {
        folders.append(root + QString::fromUtf8(path == "/" ? QByteArray() : path));
        if (path.size() <= 1)
            return folders;
        // At least 1 keeps the slash: "/a/b" becomes "/a", then "/", whose turn adds root alone
        // and returns.
        path.truncate(std::max<qsizetype>(path.lastIndexOf('/'), 1));
    }
}

QStringList ownUpward()
{
    return upward(QStringLiteral("/sys/fs/cgroup"), readSmall(QStringLiteral("/proc/self/cgroup")));
}

} // namespace CgroupFiles
