#include "localjobsstore.h"

#include "filelock.h"
#include "reasontext.h"
#include "regularfile.h"
#include "windowtr.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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

// The file's bytes, refused unread over the bound.
QString readBytes(const QString &path, QByteArray *bytes, bool *missing)
{
    bytes->clear();
    if (missing)
        *missing = false;
    const QString tooLarge
        = windowTr("it is larger than %1 MiB").arg(LocalJobsStore::maxBytes / (1024 * 1024));
    QFile file;
    QString reason;
    if (!RegularFile::openForReading(file, path, &reason, LocalJobsStore::maxBytes, tooLarge)) {
        if (!reason.isEmpty())
            return cannot(path, windowTr(" cannot be read"), reason);
        if (missing)
            *missing = true;
        return QString();
    }
    // Read no further than one byte past the bound: the file may have grown
    // since it was opened.
    *bytes = file.read(std::min(file.size(), LocalJobsStore::maxBytes) + 1);
    if (file.error() != QFileDevice::NoError)
        return cannot(path, windowTr(" cannot be read"), file.errorString());
    if (bytes->size() > LocalJobsStore::maxBytes) {
        bytes->clear();
        return cannot(path, windowTr(" cannot be read"), tooLarge);
    }
    return QString();
}

} // namespace

namespace LocalJobsStore {

QString lockPath(const QString &jobsPath)
{
    return jobsPath + QStringLiteral(".lock");
}

QString read(const QString &path, QList<LocalJob> *jobs, bool *missing)
{
    QByteArray bytes;
    const QString problem = readBytes(path, &bytes, missing);
    *jobs = LocalJobsFile::read(bytes);
    return problem;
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

QString update(const QString &path, const LocalJobsEdit::Edit &edit)
{
    const FileLock lock(lockPath(path));
    if (!lock.allowsChange())
        return lockProblem(path, lock);
    QByteArray bytes;
    const QString problem = readBytes(path, &bytes, nullptr);
    if (!problem.isEmpty())
        return problem;
    const QByteArray changed = LocalJobsEdit::edited(bytes, edit);
    if (changed.isNull())
        return writableProblem(path);
    QString reason;
    if (!RegularFile::replaceWhole(path, changed, RegularFile::Replace::Atomically, &reason))
        return cannot(path, windowTr(" cannot be written"), reason);
    return QString();
}

} // namespace LocalJobsStore
