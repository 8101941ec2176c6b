/*
 * Each helper sets up one hazard for the life of its object and undoes it in its destructor.
 * FifoGuard makes a FIFO, and its thread waits out the grace period, then every 50 ms opens the
 * FIFO for writing, so a reader stuck on it sees the end. FileSizeLimit lowers RLIMIT_FSIZE.
 * FileAccessAsNobody swaps root's file-system user and group for nobody's.
 */
#include "hostilefiles.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

FifoGuard::FifoGuard(const QString &path, int graceMs) : m_path(path)
{
    m_made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (m_made)
        m_thread = std::thread([this, graceMs] { watch(graceMs); });
}

FifoGuard::~FifoGuard()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void FifoGuard::watch(int graceMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate makes this true when the destructor sets m_stop within the grace period, so a
    // short-lived guard never opens the FIFO.
    if (m_wake.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return m_stop; }))
        return;
    const QByteArray path = QFile::encodeName(m_path);
    while (!m_stop) {
        // Opening for writing without blocking succeeds only while a reader has it open.
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_released = true;
            ::close(fd);
        }
        // The mutex is held except while waiting here, so the destructor can set m_stop only
        // between polls.
        m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; });
    }
}

ReadWatch::ReadWatch(const QString &path)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_ACCESS);
}

ReadWatch::~ReadWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ReadWatch::wasRead()
{
    alignas(inotify_event) char buffer[4096];
    ssize_t got = 0;
    // The descriptor is non-blocking: once the event queue is empty, read() fails with EAGAIN and
    // the loop ends; m_read stays true from any earlier call.
    while (m_fd >= 0 && (got = ::read(m_fd, buffer, sizeof buffer)) > 0) {
        for (char *p = buffer; p < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            if (event->mask & IN_ACCESS)
                m_read = true;
            // Each record is the fixed header followed by len bytes of name.
            p += sizeof(inotify_event) + event->len;
        }
    }
    return m_read;
}

FileSizeLimit::FileSizeLimit(rlim_t limit)
{
    getrlimit(RLIMIT_FSIZE, &m_old);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = m_old;
    lower.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lower);
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

bool makeSparseFile(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

FileAccessAsNobody::FileAccessAsNobody()
{
    if (::geteuid() != 0) {
        m_active = true;
        return;
    }
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0)
        return;
    // The group first: once the user is nobody, the group may not change.
    m_oldGid = unsigned(::setfsgid(nobody->pw_gid));
    m_oldUid = unsigned(::setfsuid(nobody->pw_uid));
    m_changed = true;
    // setfsuid() answers with the previous value either way; asking again tells.
    m_active = unsigned(::setfsuid(uid_t(-1))) == nobody->pw_uid;
}

FileAccessAsNobody::~FileAccessAsNobody()
{
    if (!m_changed)
        return;
    ::setfsuid(uid_t(m_oldUid));
    ::setfsgid(gid_t(m_oldGid));
}
