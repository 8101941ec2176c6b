#pragma once

#include <QString>

// The reasons the program gives the user for a file it cannot use, each
// worded in one place.
namespace ReasonText {

//! The system's text for the error number \a error ("Permission denied").
QString ofError(int error);

//! " (reason)", as a reason follows what could not be done.
QString inParentheses(const QString &reason);

//! What is said of a name that holds a folder, a FIFO or a device.
QString notRegularFile();

} // namespace ReasonText
