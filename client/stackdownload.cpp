#include "stackdownload.h"

#include "regularfile.h"
#include "stackname.h"
#include "windowtr.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

StackDownload::StoreResult StackDownload::store(
    const QDir &folder, const QString &name, const char *data, int length, QString *problem)
{
    const auto fails = [problem](StoreResult result, const QString &reason) {
        if (problem)
            *problem = reason;
        return result;
    };
    if (!StackName::isValid(name))
        return fails(StoreResult::Refused, refusedReason());
    const QString path = folder.absolutePath() + QLatin1Char('/') + name;
    // The replacement would be written through a link, wherever it points.
    if (QFileInfo(path).isSymLink())
        return fails(StoreResult::Failed, windowTr("a symbolic link has its name"));
    // The channel's buffer is read in place; it stays put until the next request.
    const QByteArray bytes = QByteArray::fromRawData(data, length > 0 ? length : 0);
    QString reason;
    if (!RegularFile::replaceWhole(path, bytes, RegularFile::Replace::Atomically, &reason))
        return fails(StoreResult::Failed, reason);
    return StoreResult::Stored;
}

QString StackDownload::refusedReason()
{
    return windowTr("its name is no file name in the stacks folder");
}
