#pragma once

#include <QString>

#include <memory>

class FifoGuard;

/*!
    Something other than a regular file under a file's name, as a careless
    reader trips over it, for as long as this lives: \a kind "fifo" (a FIFO
    that FifoGuard watches), "folder", or "device" (a symbolic link to
    /dev/zero).
*/
class NonRegularFile {
public:
    NonRegularFile(const QString &kind, const QString &path);
    ~NonRegularFile();
    NonRegularFile(const NonRegularFile &) = delete;
    NonRegularFile &operator=(const NonRegularFile &) = delete;

    //! False when nothing could be put at the path, or the kind is unknown.
    bool made() const { return m_made; }
    //! True when a reader had to be let go from the FIFO: it waited for a writer.
    bool waitedOn() const;

private:
    std::unique_ptr<FifoGuard> m_fifo;
    bool m_made = false;
};
