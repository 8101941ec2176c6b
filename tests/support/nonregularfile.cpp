/*
 * Places a FIFO, a folder or a symbolic link to /dev/zero at a path and keeps whether that
 * succeeded. Only the FIFO case keeps a FifoGuard, which waitedOn asks about.
 */
#include "nonregularfile.h"

#include "hostilefiles.h"

#include <QDir>
#include <QFile>

NonRegularFile::NonRegularFile(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("fifo")) {
        m_fifo = std::make_unique<FifoGuard>(path);
        m_made = m_fifo->made();
    } else if (kind == QLatin1String("folder")) {
        m_made = QDir().mkdir(path);
    } else if (kind == QLatin1String("device")) {
        m_made = QFile::link(QStringLiteral("/dev/zero"), path);
    }
}

NonRegularFile::~NonRegularFile() = default;

bool NonRegularFile::waitedOn() const
{
    return m_fifo && m_fifo->releasedAReader();
}
