#pragma once

#include "localjobsedit.h"
#include "localjobsfile.h"

#include <QList>
#include <QString>

// The local jobs file on disk: read without waiting on it, and changed only
// under its lock, so that copies of the program on one home never write
// back a list that another has outdated. Each function returns empty, or
// what kept the file from being used, as a sentence part for the user naming
// the file and the reason.
namespace LocalJobsStore {

// The largest jobs file that is used: a lab's list of some ten thousand
// stacks takes well under a megabyte. A larger file is told as unusable and
// never rewritten, so the window never spends long on reading it.
constexpr qint64 maxBytes = 16 * 1024 * 1024;

// The lock file beside the jobs file at jobsPath.
QString lockPath(const QString &jobsPath);

/*!
    Reads the jobs of the file at \a path into \a jobs. A FIFO, a device, a
    folder or a file of more than maxBytes under the name is refused at once.
    A missing file is no problem: \a missing (if given) is then set and
    \a jobs left empty.
*/
QString read(const QString &path, QList<LocalJob> *jobs, bool *missing = nullptr);

/*!
    Makes an empty jobs file at \a path. A regular file already there (made
    by another copy of the program since it was found missing) is left as it
    is and is no problem.
*/
QString create(const QString &path);

/*!
    Under the lock, reads the file at \a path afresh and replaces it with
    \a edit made (LocalJobsEdit::edited()). When that alters nothing,
    nothing is written: the call then tells whether the home folder and the
    file would take the new content. A missing file counts as one without
    jobs and is made when \a edit adds any. While another program holds the
    lock for all of FileLock::waitMs, the file is told as in use.
*/
QString update(const QString &path, const LocalJobsEdit::Edit &edit);

} // namespace LocalJobsStore
