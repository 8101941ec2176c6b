#pragma once

#include <QDir>

// Threads of this process still running: a thread that has ended leaves
// /proc/self/task, whether or not it was joined.
inline qsizetype runningThreads()
{
    return QDir(QStringLiteral("/proc/self/task"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}
