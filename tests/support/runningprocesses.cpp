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

// Every process whose /proc file `name` passes `holds`, as its number and
// command line. Another user's environment cannot be read; a test starts none
// of those.
template <typename Test> QStringList matching(const char *name, Test holds)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        bool number = false;
        pid.toInt(&number);
        if (!number || !holds(procFile(pid, name)))
            continue;
        QByteArray commandLine = procFile(pid, "cmdline");
        commandLine.replace('\0', ' ');
        found << pid + u' ' + QString::fromLocal8Bit(commandLine.trimmed());
    }
    return found;
}

} // namespace

QStringList withEnvironmentEntry(const QByteArray &entry)
{
    return matching(
        "environ", [&](const QByteArray &environ) { return environ.split('\0').contains(entry); });
}

QStringList withCommandLineContaining(const QByteArray &text)
{
    return matching("cmdline",
        [&](QByteArray commandLine) { return commandLine.replace('\0', ' ').contains(text); });
}

} // namespace RunningProcesses
