#include "fullfilesystem.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

FullFileSystem::FullFileSystem(const QString &folder)
    : m_folder(folder), m_filler(folder + QStringLiteral("/filler"))
{
    // The owner and mode of the folder carry over, so whoever made it may use it.
    const QByteArray options = "size=64k,mode=0777";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData())
        == 0) {
        m_mounted = true;
        return;
    }
    m_whyNot = QStringLiteral("no tmpfs can be mounted on %1 (%2); that takes root")
                   .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
}

FullFileSystem::~FullFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool FullFileSystem::fill()
{
    const int fd = ::open(
        QFile::encodeName(m_filler).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    ssize_t written = 0;
    while ((written = ::write(fd, block.constData(), size_t(block.size()))) > 0) { }
    const bool full = written < 0 && errno == ENOSPC;
    // Whatever fitted of the last block: not one byte more goes in.
    while (full && ::write(fd, block.constData(), 1) == 1) { }
    ::close(fd);
    return full;
}

bool FullFileSystem::mend()
{
    return QFile::remove(m_filler);
}
