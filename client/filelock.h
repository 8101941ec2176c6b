#pragma once

#include <QString>

/*!
    An exclusive flock() on the lock file at a path, held from construction
    to destruction. The lock file is made when missing and never removed: a
    file that is replaced by renaming cannot carry the lock itself.

    Construction never waits long: while another process holds the lock it
    tries again for up to waitMs, then gives up (state InUse). A FIFO, a
    folder or a symbolic link under the name is refused at once. On a file
    system that takes no locks the caller may go on without one (state
    Unsupported); that is warned of once per lock file on the console.
*/
class FileLock {
public:
    // Far longer than any holder keeps the lock to change a file, and short
    // enough for the window's thread to wait.
    static constexpr int waitMs = 2000;

    enum class State {
        Held,
        Unsupported, //!< the file system takes no locks: nothing guards the file
        InUse, //!< another process held the lock for all of waitMs
        Refused, //!< the lock file cannot be opened or locked; see problem()
    };

    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    State state() const { return m_state; }
    //! Held, or the file system takes no locks: the guarded file may be changed.
    bool allowsChange() const { return m_state == State::Held || m_state == State::Unsupported; }
    //! Why the lock is refused, as the system tells it ("Permission denied").
    QString problem() const { return m_problem; }

private:
    void lock(int fd, const QString &path);

    int m_fd = -1;
    State m_state = State::Refused;
    QString m_problem;
};
