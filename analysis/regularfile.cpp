#include "regularfile.h"

#include "reasontext.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

bool refuse(int fd, QString *problem, const QString &reason)
{
    ::close(fd);
    if (problem)
        *problem = reason;
    return false;
}

} // namespace

bool openForReading(
    QFile &file, const QString &path, QString *problem, qint64 maxSize, const QString &tooLarge)
{
    if (problem)
        problem->clear();
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A file that is not there has nothing wrong with it to tell.
        if (problem && errno != ENOENT)
            *problem = ReasonText::ofError(errno);
        return false;
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        return refuse(fd, problem, ReasonText::ofError(errno));
    if (!S_ISREG(status.st_mode))
        return refuse(fd, problem, ReasonText::notRegularFile());
    if (maxSize >= 0 && status.st_size > maxSize)
        return refuse(fd, problem, tooLarge);
    // Reads of a regular file never wait; QFile gets a plain descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refuse(fd, problem, ReasonText::ofError(errno));
    return true;
}

bool replaceWhole(const QString &path, const QByteArray &bytes, Replace how, QString *problem)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(how == Replace::InPlaceIfNeeded);
    const auto failed = [problem](const QString &reason) {
        if (problem)
            *problem = reason;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    // commit() in Qt 6.4 overlooks a failure of its own final flush and renames a
    // cut-short file over the old one, so the buffer is flushed here first.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // A write cut short by a full disk leaves Qt without a reason; the
        // system has it. Taken before cancelWriting() puts a text of its own.
        const QString reason = errno != 0 ? ReasonText::ofError(errno) : file.errorString();
        file.cancelWriting();
        return failed(reason);
    }
    return file.commit() || failed(file.errorString());
}

} // namespace RegularFile
