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

//! How replaceWhole() may put the new content in place.
enum class Replace {
    //! Only through a new file beside the old one: all or nothing.
    Atomically,
    /*!
        As Atomically where the folder takes a new file. Where it does not
        (a file the user chose in a folder that is not the user's), the file
        itself is written over when it may be; a write that fails then leaves
        it cut short, and is reported as a failure all the same.
    */
    InPlaceIfNeeded,
};

/*!
    Replaces the whole content of the file at \a path with \a bytes. The bytes
    go to a new file beside the old one, which is renamed over it only once
    everything is written, so a crash or a full disk leaves the old file as it
    was; \a how says whether the file may be written over in place instead.
    A symbolic link at \a path is followed: the file it points to is replaced
    and the link kept. False when not every byte was stored; \a problem (if
    given) then holds the system's reason ("No space left on device").
*/
bool replaceWhole(const QString &path, const QByteArray &bytes, Replace how = Replace::Atomically,
    QString *problem = nullptr);

} // namespace RegularFile
