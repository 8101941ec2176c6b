#pragma once

#include <QByteArray>
#include <QString>

// The small files the program keeps in the home folder, written whole or not at all.
namespace HomeFile {

// home folder + "/" + name, e.g. "~/.localjobs".
QString path(const QString &name);

// Replaces the whole content of the file at path. The bytes go to a new file
// beside the old one, which is renamed over it only once everything is written,
// so a crash or a full disk leaves the old file as it was. False when nothing
// was replaced.
bool replace(const QString &path, const QByteArray &bytes);

} // namespace HomeFile
