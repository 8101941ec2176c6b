#pragma once

#include <QString>

// The location file ".veloriaprefs": the stacks location path as Latin-1
// bytes, with no line break. Every copy of this program on the home reads
// it, earlier versions among them, so its form is fixed.
namespace StacksLocation {

// The longest first line that is read.
constexpr int maxBytes = 999;

// "~/.veloriaprefs".
QString filePath();

// The first line of the file (at most maxBytes bytes), exactly as stored; a
// line break, if someone wrote one, stays part of it. Never waits: a FIFO, a
// device or a folder under the name is not read. Null when the file does not
// open; problem (if given) then says why, as a sentence part naming the file.
QString read(const QString &path, QString *problem = nullptr);

// Replaces the file's whole content with location; false when nothing was stored.
bool write(const QString &path, const QString &location);

} // namespace StacksLocation
