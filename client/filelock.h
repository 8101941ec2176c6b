#pragma once

#include <QString>

/*!
    An exclusive flock() on the lock file at a path, held from construction
    to destruction. The lock file is made when missing and never removed: a
    file that is replaced by renaming cannot carry the lock itself.
    Construction waits while another process holds the lock; a FIFO, a
    folder or a symbolic link under the name is refused without waiting.
*/
class FileLock {
public:
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool held() const { return m_fd >= 0; }
    //! Why the lock is not held, as the system tells it ("Permission denied").
    QString problem() const { return m_problem; }

private:
    int m_fd = -1;
    QString m_problem;
};
