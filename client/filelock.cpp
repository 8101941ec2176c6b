#include "filelock.h"

#include "reasontext.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QtDebug>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The pause between two tries while another process holds the lock.
constexpr std::chrono::milliseconds retryPause(20);

bool takesNoLocks(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// Once for each lock file, however often it is taken.
void warnUnlocked(const QString &path, int error)
{
    static QMutex mutex;
    static QSet<QString> warned;
    const QMutexLocker locker(&mutex);
    if (warned.contains(path))
        return;
    warned.insert(path);
    qWarning().noquote() << QStringLiteral(
        "Going on without the lock %1: its file system takes no locks (%2).")
                                .arg(path, ReasonText::ofError(error));
}

} // namespace

FileLock::FileLock(const QString &path)
{
    // Made 0600, so only the home's owner (and root) can open it; flock()
    // asks no more than reading.
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_problem = ReasonText::ofError(errno);
        return;
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        m_problem = ReasonText::notRegularFile();
        ::close(fd);
        return;
    }
    lock(fd, path);
}

void FileLock::lock(int fd, const QString &path)
{
    // A blocking flock() would hold the window for as long as any other
    // process (a stopped copy, a stray flock(1)) keeps the lock.
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            m_state = State::Held;
            return;
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EWOULDBLOCK && !deadline.hasExpired()) {
            std::this_thread::sleep_for(retryPause);
            continue;
        }
        ::close(fd);
        if (error == EWOULDBLOCK) {
            m_state = State::InUse;
        } else if (takesNoLocks(error)) {
            warnUnlocked(path, error);
            m_state = State::Unsupported;
        } else {
            m_problem = ReasonText::ofError(error);
        }
        return;
    }
}

FileLock::~FileLock()
{
    // Closing the last descriptor of the open file releases the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}
