#pragma once

#include <QString>

class QDir;

// The remembered location of saved stacks (".jpgprefs" in the home folder) and
// the names inside a saved stack folder.
namespace JpgPrefs {

QString prefsPath();

enum class Reading {
    Missing, // no file under the name: the location is still to be chosen
    Read,
    Unreadable, // a file that cannot be read, or a FIFO, a device or a folder
};

// The file's first line as it stands (at most 999 bytes), line end included
// if the file has one, in location. Never waits for a FIFO. When Unreadable,
// problem (if given) says why as a sentence part ("Permission denied", "it is
// not a regular file"); location is empty unless Read.
Reading readLocation(QString &location, QString *problem = nullptr);

// Writes location as 8-bit text with no line end, the whole file or nothing,
// so a failed write leaves no file and the next save asks again. False when
// nothing was written.
bool writeLocation(const QString &location);

// A stack name as a single folder name: "/" and "\" become "_", and a name
// that would mean this folder or the one above ("", ".", "..") is spelled
// with "_" in place of each point, so a saved stack never lands outside "jpgs".
QString safeFolderName(const QString &stackName);

// Image index 0 is saved as "1.jpg".
QString imageFileName(int index);

// True when the folder's visible entries are as many as the stack has images.
bool holdsSavedStack(const QDir &folder, int imageCount);

} // namespace JpgPrefs
