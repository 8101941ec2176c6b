#include "stackdownload.h"

#include "regularfile.h"
#include "stackname.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

StackDownload::StoreResult StackDownload::store(
    const QDir &folder, const QString &name, const char *data, int length)
{
    if (!StackName::isValid(name))
        return StoreResult::Refused;
    const QString path = folder.absolutePath() + QLatin1Char('/') + name;
    // The replacement would be written through a link, wherever it points.
    if (QFileInfo(path).isSymLink())
        return StoreResult::Failed;
    // The channel's buffer is read in place; it stays put until the next request.
    const QByteArray bytes = QByteArray::fromRawData(data, length > 0 ? length : 0);
    return RegularFile::replaceWhole(path, bytes) ? StoreResult::Stored : StoreResult::Failed;
}
