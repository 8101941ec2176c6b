/*
 * Joins the home folder and name with a single slash.
 */
#include "homefile.h"

#include <QDir>

QString HomeFile::path(const QString &name)
{
    return QDir::homePath() + QLatin1Char('/') + name;
}
