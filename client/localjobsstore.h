#pragma once

#include "localjobsfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The local jobs file on disk: read without waiting on it, and changed only
// under its lock, so that copies of the program on one home never write
// back a list that another has outdated. Each function returns empty, or
// what kept the file from being used, as a sentence part for the user naming
// the file and the reason.
namespace LocalJobsStore {

// The lock file beside the jobs file at jobsPath.
QString lockPath(const QString &jobsPath);

/*!
    Reads the jobs of the file at \a path into \a jobs. A FIFO, a device or a
    folder under the name is refused at once. A missing file is no problem:
    \a missing (if given) is then set and \a jobs left empty. \a bytes (if
    given) takes the file's content as read.
*/
QString read(const QString &path, QList<LocalJob> *jobs, bool *missing = nullptr,
    QByteArray *bytes = nullptr);

//! Makes an empty jobs file at \a path; anything already under the name stays.
QString create(const QString &path);

using Change = std::function<QList<LocalJob>(const QList<LocalJob> &)>;

/*!
    Under the lock, reads the file at \a path afresh, hands its jobs to
    \a change and replaces the file with the result in list order. When
    that alters nothing, the bytes read are written back as they were: the
    call still tells whether the file can be written. A missing file counts
    as one without jobs and is made.
*/
QString update(const QString &path, const Change &change);

} // namespace LocalJobsStore
