#pragma once

#include <QString>

class QWidget;

// The toolkit's modal file dialog, non-native so that it behaves alike
// everywhere, with the object name "file dialog" that the user's tools (and
// the tests) look for. Each returns the chosen path, or null when the user
// declines.
namespace FileDialog {

// A folder; a null caption leaves the toolkit's own.
QString askForFolder(QWidget *parent, const QString &caption);

// A file to write, from the save dialog, which asks before replacing one.
QString askForFileToSave(QWidget *parent);

} // namespace FileDialog
