#include "slidefilepath.h"

#include <QUrl>

QString slideFilePath(const QString &folder, const QString &name)
{
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return QLatin1Char('/') + folder + QLatin1Char('/') + slidePathSegment(name);
}

QString slidePathSegment(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}
