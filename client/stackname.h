#pragma once

#include <QString>

// What a stack name from outside (a server's stack list, the local jobs file)
// may be before it becomes the name of a file in the stacks folder.
namespace StackName {

/*!
    Whether \a name names one file directly in the stacks folder: not empty,
    not "." or "..", no "/" and no zero byte. This is all a reader of a
    stack already stored needs.
*/
bool isSafeFileName(const QString &name);

/*!
    Whether \a name can name a new stack: a safe file name that is also one
    whole stack line of the local jobs file: no line feed, not beginning
    with "*" (a job line) or ";" (the end line), and short enough that the
    reader takes the whole name in one piece.
*/
bool isValid(const QString &name);

} // namespace StackName
