#pragma once

#include <QString>

// The small files the program keeps in the home folder (".veloriaprefs",
// ".localjobs", ".jpgprefs"); RegularFile opens and replaces them.
namespace HomeFile {

// home folder + "/" + name, e.g. "~/.localjobs".
QString path(const QString &name);

} // namespace HomeFile
