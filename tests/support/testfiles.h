#pragma once

#include <QByteArray>
#include <QString>

// Whole files read and written by tests, to set up what the program finds on
// disk and to check what it left there.
namespace TestFiles {

//! The whole file at \a path, or "<unreadable>".
QByteArray readFile(const QString &path);
//! Replaces the file at \a path with \a bytes; false when not all were written.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace TestFiles
