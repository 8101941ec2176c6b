#include "runningprocesses.h"

#include <QDir>
#include <QFile>

namespace RunningProcesses {

namespace {

QByteArray procFile(const QString &pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

QStringList withEnvironmentEntry(const QByteArray &entry)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        bool number = false;
        pid.toInt(&number);
        // Another user's environment cannot be read; a test starts none of those.
        if (!number || !procFile(pid, "environ").split('\0').contains(entry))
            continue;
        QByteArray commandLine = procFile(pid, "cmdline");
        commandLine.replace('\0', ' ');
        found << pid + u' ' + QString::fromLocal8Bit(commandLine.trimmed());
    }
    return found;
}

} // namespace RunningProcesses
