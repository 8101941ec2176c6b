#pragma once

// The process's own memory figures from /proc/self (Linux), for the
// benchmarks' memory goals.

#include <QByteArray>
#include <QFile>

//! A "VmRSS:"-style field of /proc/self/status in KiB; -1 when unreadable.
inline qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

//! Forgets the peak so far: "5" resets VmHWM to the current RSS.
inline void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
