#pragma once

#include <QString>

class QDir;

// The stack file of one stack download; its requests are in serverrequests.h.
namespace StackDownload {

/*!
    Whether \a name can name a stack file: one file directly in the stacks
    folder. A stack line comes from the server, so one that would reach
    another folder ("/", ".", "..") or is empty is refused.
*/
bool isSafeFileName(const QString &name);

enum class StoreResult { Stored, Refused, Failed };

/*!
    Writes \a length bytes of \a data as the stack file \a name in \a folder,
    replacing a file of that name only once every byte is written, so a
    failure never leaves a partial stack file under the name. An unsafe
    name is refused and nothing is written; a symbolic link under the name
    is left alone (the stack file is not stored), as it may point anywhere.
*/
StoreResult store(const QDir &folder, const QString &name, const char *data, int length);

} // namespace StackDownload
