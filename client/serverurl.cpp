/*
 * Builds a request URL from a host and a path, and reduces a stack line to its first three words
 * joined by %20 for a query.
 */
#include "serverurl.h"

#include <QStringList>

QString serverUrl(const QString &host, const QString &pathAndQuery)
{
    return QStringLiteral("http://") + host + pathAndQuery;
}

QString stackLineQuery(const QString &stackLine)
{
    // simplified() trims and collapses white space before the split, so doubled spaces never make
    // empty words.
    const QStringList words = stackLine.simplified().split(QLatin1Char(' '));
    const auto word = [&words](int k) { return k < words.size() ? words.at(k) : QString(); };
    return word(0) + QStringLiteral("%20") + word(1) + QStringLiteral("%20") + word(2);
}
