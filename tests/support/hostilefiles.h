#pragma once

#include <QString>

#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Real files that a careless reader trips over, for tests that show it does not.

/*!
    A FIFO at a path, made with mkfifo(). Code under test must never wait on
    it: if a reader still holds it after \a graceMs, the guard opens it for
    writing, so the reader sees the end at once and the test goes on to fail
    rather than hang. releasedAReader() tells whether that was needed.
*/
class FifoGuard {
public:
    explicit FifoGuard(const QString &path, int graceMs = 3000);
    ~FifoGuard();
    FifoGuard(const FifoGuard &) = delete;
    FifoGuard &operator=(const FifoGuard &) = delete;

    bool made() const { return m_made; }
    bool releasedAReader() const { return m_released; }

private:
    void watch(int graceMs);

    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_released { false };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

/*!
    Watches a file with inotify for reads of its content from construction on.
*/
class ReadWatch {
public:
    explicit ReadWatch(const QString &path);
    ~ReadWatch();
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    bool watching() const { return m_watch >= 0; }
    //! True once anything has read from the file.
    bool wasRead();

private:
    int m_fd = -1;
    int m_watch = -1;
    bool m_read = false;
};

/*!
    Files larger than \a limit bytes cannot be written while this lives, as on
    a disk that fills up in the middle of a write (the write fails with EFBIG).
*/
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

//! A sparse file of \a size bytes at \a path: no disk is used for its zeros.
bool makeSparseFile(const QString &path, qint64 size);

/*!
    While this lives, the calling thread reaches files as the user "nobody"
    would, so that permission bits stop it even in a process run by root (as
    the tests are on the build machines): root's file system user and group
    become nobody's, which also drops the rights that override the bits. Files
    made meanwhile belong to nobody. A process that is not root keeps its
    own user, whom the bits stop already. Only file access changes, and only
    on this thread; a test that reads and writes its files on the same thread
    sees them as the program under test does.
*/
class FileAccessAsNobody {
public:
    FileAccessAsNobody();
    ~FileAccessAsNobody();
    FileAccessAsNobody(const FileAccessAsNobody &) = delete;
    FileAccessAsNobody &operator=(const FileAccessAsNobody &) = delete;

    //! False when root's access could not be given up; the bits then stop nothing.
    bool active() const { return m_active; }

private:
    bool m_changed = false;
    bool m_active = false;
    unsigned m_oldUid = 0;
    unsigned m_oldGid = 0;
};
