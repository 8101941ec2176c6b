#include "homefile.h"

#include <QDir>
#include <QSaveFile>

QString HomeFile::path(const QString &name)
{
    return QDir::homePath() + QLatin1Char('/') + name;
}

bool HomeFile::replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // commit() in Qt 6.4 overlooks a failure of its own final flush and renames a
    // cut-short file over the old one, so the buffer is flushed here first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
