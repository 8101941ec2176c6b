#include "localjobsstore.h"

#include "filelock.h"
#include "regularfile.h"
#include "windowtr.h"

#include <QBuffer>
#include <QFile>

namespace {

QString because(const QString &reason)
{
    return QStringLiteral(" (") + reason + QLatin1Char(')');
}

QString jobsFile(const QString &path)
{
    return windowTr("the local jobs file ") + path;
}

} // namespace

namespace LocalJobsStore {

QString lockPath(const QString &jobsPath)
{
    return jobsPath + QStringLiteral(".lock");
}

QString read(const QString &path, QList<LocalJob> *jobs, bool *missing, QByteArray *bytes)
{
    jobs->clear();
    if (missing)
        *missing = false;
    QFile file;
    QString reason;
    if (!RegularFile::openForReading(file, path, &reason)) {
        if (!reason.isEmpty())
            return jobsFile(path) + windowTr(" cannot be read") + because(reason);
        if (missing)
            *missing = true;
        return QString();
    }
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return jobsFile(path) + windowTr(" cannot be read") + because(file.errorString());
    QBuffer in(&content);
    in.open(QIODevice::ReadOnly);
    *jobs = LocalJobsFile::read(in);
    if (bytes)
        *bytes = content;
    return QString();
}

QString create(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return jobsFile(path) + windowTr(" cannot be created") + because(file.errorString());
    return QString();
}

QString update(const QString &path, const Change &change)
{
    const FileLock lock(lockPath(path));
    if (!lock.held())
        return windowTr("the lock file ") + lockPath(path) + windowTr(" cannot be used")
            + because(lock.problem());
    QList<LocalJob> jobs;
    QByteArray bytes;
    const QString problem = read(path, &jobs, nullptr, &bytes);
    if (!problem.isEmpty())
        return problem;
    // Written in list order; jobs already so go back as the very bytes read.
    const QList<LocalJob> changed = LocalJobsFile::inListOrder(change(jobs));
    if (changed != jobs)
        bytes = LocalJobsFile::format(changed);
    QString reason;
    if (!RegularFile::replaceWhole(path, bytes, RegularFile::Replace::Atomically, &reason))
        return jobsFile(path) + windowTr(" cannot be written") + because(reason);
    return QString();
}

} // namespace LocalJobsStore
