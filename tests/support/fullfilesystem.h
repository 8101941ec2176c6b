#pragma once

#include <QString>

/*!
    A file system of its own at a folder, small and then filled up, as a home
    on a disk with no space left: writes fail with ENOSPC while reads go on.
    A tmpfs of 64 KiB is mounted on the folder, which takes root (the build
    machines run the tests as root); mounted() tells whether it worked and
    whyNot() why not. The folder is unmounted again at destruction, and
    everything on it goes.
*/
class FullFileSystem {
public:
    explicit FullFileSystem(const QString &folder);
    ~FullFileSystem();
    FullFileSystem(const FullFileSystem &) = delete;
    FullFileSystem &operator=(const FullFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }

    //! Takes every free block with a filler file; true once a write fails for want of space.
    bool fill();
    //! Frees the space again.
    bool mend();

private:
    QString m_folder;
    QString m_filler;
    bool m_mounted = false;
    QString m_whyNot;
};
