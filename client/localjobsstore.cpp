#include "localjobsstore.h"

#include "filelock.h"
#include "reasontext.h"
#include "regularfile.h"
#include "windowtr.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString jobsFile(const QString &path)
{
    return windowTr("the local jobs file ") + path;
}

QString cannot(const QString &path, const QString &what, const QString &reason)
{
    return jobsFile(path) + what + ReasonText::inParentheses(reason);
}

// Whether the fsuid of this thread may write: AT_EACCESS has the system ask
// as the file is written, not as the real user.
int writeError(const QString &path, int mode)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0
        ? 0
        : errno;
}

// What replaceWhole() needs: a new file in the folder, renamed over the
// old one, which must itself be writable (QSaveFile refuses it otherwise).
QString writableProblem(const QString &path)
{
    int error = writeError(QFileInfo(path).absolutePath(), W_OK | X_OK);
    if (error == 0 && QFileInfo::exists(path))
        error = writeError(path, W_OK);
    return error == 0 ? QString()
                      : cannot(path, windowTr(" cannot be written"), ReasonText::ofError(error));
}

QString lockProblem(const QString &path, const FileLock &lock)
{
    if (lock.state() == FileLock::State::InUse)
        return jobsFile(path) + windowTr(" is in use by another program");
    return windowTr("the lock file ") + LocalJobsStore::lockPath(path) + windowTr(" cannot be used")
        + ReasonText::inParentheses(lock.problem());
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
    if (!RegularFile::openForReading(file, path, &reason, maxBytes,
            windowTr("it is larger than %1 MiB").arg(maxBytes / (1024 * 1024)))) {
        if (!reason.isEmpty())
            return cannot(path, windowTr(" cannot be read"), reason);
        if (missing)
            *missing = true;
        return QString();
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return cannot(path, windowTr(" cannot be read"), file.errorString());
    // Grown past the bound since it was opened: as unusable as if it had been.
    if (content.size() > maxBytes)
        return cannot(path, windowTr(" cannot be read"),
            windowTr("it is larger than %1 MiB").arg(maxBytes / (1024 * 1024)));
    *jobs = LocalJobsFile::read(content);
    if (bytes)
        *bytes = content;
    return QString();
}

QString create(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return QString();
    }
    const int error = errno;
    if (error != EEXIST)
        return cannot(path, windowTr(" cannot be created"), ReasonText::ofError(error));
    // Another copy made it first: what matters is that it can be read.
    QList<LocalJob> jobs;
    return read(path, &jobs);
}

QString update(const QString &path, const Change &change)
{
    const FileLock lock(lockPath(path));
    if (!lock.allowsChange())
        return lockProblem(path, lock);
    QList<LocalJob> jobs;
    bool missing = false;
    const QString problem = read(path, &jobs, &missing);
    if (!problem.isEmpty())
        return problem;
    const QList<LocalJob> changed = change(jobs);
    // An edit that moves nothing hands the very list back.
    if (changed.isSharedWith(jobs) || changed == jobs)
        return writableProblem(path);
    QString reason;
    if (!RegularFile::replaceWhole(
            path, LocalJobsFile::format(changed), RegularFile::Replace::Atomically, &reason))
        return cannot(path, windowTr(" cannot be written"), reason);
    return QString();
}

} // namespace LocalJobsStore
