#include "slidefilepath.h"

#include <QByteArray>

QString slideFilePath(const QString &folder, const QString &name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return QLatin1Char('/') + folder + QLatin1Char('/') + slidePathSegment(name);
}

QString slidePathSegment(const QString &name)
{
    // Slide names are Latin-1 text: the server knows them by these bytes.
    return QString::fromLatin1(name.toLatin1().toPercentEncoding());
}
