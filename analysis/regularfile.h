#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Reading and writing the files the program reads from or stores for the
// user: home files, stack files, the secrets file, saved images.
namespace RegularFile {

/*!
    Opens the file at \a path into \a file for reading when it is a regular
    file of at most \a maxSize bytes (any size when \a maxSize is negative);
    nothing is read. Never waits: a FIFO, a device or a folder under the name
    is closed again at once. When the file is not opened, \a problem (if
    given) says why as a sentence part for the user ("it is not a regular
    file", \a tooLarge for a file over \a maxSize, or the system's reason
    such as "Permission denied"); it stays empty when there is no such file.

    \a file is opened on the descriptor that was checked, so that nothing
    can swap the file in between; its fileName() is therefore empty.
*/
bool openForReading(QFile &file, const QString &path, QString *problem = nullptr,
    qint64 maxSize = -1, const QString &tooLarge = QString());

/*!
    Replaces the whole content of the file at \a path with \a bytes. The bytes
    go to a new file beside the old one, which is renamed over it only once
    everything is written, so a crash or a full disk leaves the old file as it
    was. False when nothing was replaced.
*/
bool replaceWhole(const QString &path, const QByteArray &bytes);

} // namespace RegularFile
