#include "lockholder.h"

LockHolder::LockHolder(const QString &lockPath, const QString &script)
{
    // The shell becomes the script's last program with fd 9 still open, so
    // one process holds the lock from flock(1) on, and killing it frees it.
    m_process.start(QStringLiteral("sh"),
        { QStringLiteral("-c"),
            QStringLiteral("exec 9<>\"$1\" && flock 9 && echo held && ") + script,
            QStringLiteral("lockholder"), lockPath });
}

LockHolder::~LockHolder()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
}

bool LockHolder::holds()
{
    if (!m_process.waitForStarted(30000))
        return false;
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(30000))
            return false;
    }
    return m_process.readLine() == "held\n";
}

bool LockHolder::finished(int timeoutMs)
{
    return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == 0;
}
