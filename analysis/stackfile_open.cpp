#include "stackfile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace StackFile {

namespace {

bool refuse(int fd, QString *problem, const QString &reason)
{
    ::close(fd);
    if (problem)
        *problem = reason;
    return false;
}

// maxSize < 0: any size.
bool openRegular(QFile &file, const QString &path, QString *problem, qint64 maxSize)
{
    if (problem)
        problem->clear();
    // Without O_NONBLOCK, opening a FIFO for reading waits for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        return refuse(fd, nullptr, QString());
    if (!S_ISREG(status.st_mode))
        return refuse(fd, problem, QStringLiteral("it is not a regular file"));
    if (maxSize >= 0 && status.st_size > maxSize)
        return refuse(fd, problem, tooLargeProblem());
    // Reads of a regular file never wait; QFile gets a plain descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return refuse(fd, nullptr, QString());
    return true;
}

} // namespace

bool open(QFile &file, const QString &path, QString *problem)
{
    return openRegular(file, path, problem, MaxFileSize);
}

bool openHeader(QFile &file, const QString &path)
{
    return openRegular(file, path, nullptr, -1);
}

} // namespace StackFile
