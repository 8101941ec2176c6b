/*
 * Builds the search address by appending the percent-encoded slide to a fixed query whose last
 * parameter is slide_id.
 */
#include "librarysearch.h"

#include <QUrl>

QString librarySearchUrl(const QString &webHost, const QString &slide)
{
    return QStringLiteral("http://") + webHost
        + QStringLiteral("/NewRXT_MySQL/tresult.php?opstrain=1&-find=++Start+Search++"
                         "&sort1=strain&sortorder1=asc&sort2=age&sortorder2=asc&match=and"
                         "&display=5&slide_id=")
        + QString::fromLatin1(QUrl::toPercentEncoding(slide));
}
