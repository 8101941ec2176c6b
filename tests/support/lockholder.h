#pragma once

#include <QProcess>
#include <QString>

/*!
    Another program holding the flock() of a lock file: a shell of its own
    that takes the lock with flock(1), then runs \a script (by default it
    keeps the lock for a minute). Ended (killed) with this object, which
    releases the lock and leaves nothing running.
*/
class LockHolder {
public:
    explicit LockHolder(
        const QString &lockPath, const QString &script = QStringLiteral("exec sleep 60"));
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    //! Waits until the lock is held; false when the holder never took it.
    bool holds();
    //! Waits until the holder has ended by itself (its script done).
    bool finished(int timeoutMs = 30000);

private:
    QProcess m_process;
};
