#pragma once

#include <QString>

class QDir;

// The stack file of one stack download; its requests are in serverrequests.h.
namespace StackDownload {

enum class StoreResult { Stored, Refused, Failed };

/*!
    Writes \a length bytes of \a data as the stack file \a name in \a folder,
    replacing a file of that name only once every byte is written, so a
    failure never leaves a partial stack file under the name. A name that
    StackName::isValid refuses is refused here too and nothing is written;
    a symbolic link under the name is left alone (the stack file is not
    stored), as it may point anywhere. When the file is not stored,
    \a problem (if given) says why, as a sentence part for the user.
*/
StoreResult store(const QDir &folder, const QString &name, const char *data, int length,
    QString *problem = nullptr);

//! Why a name that StackName::isValid refuses is no stack.
QString refusedReason();

} // namespace StackDownload
