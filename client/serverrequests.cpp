#include "serverrequests.h"

#include <QStringList>

namespace {

// The script that answers every request but the version query.
QString tallexUrl(const QString &host, const QString &query)
{
    return serverUrl(host, QStringLiteral("/cgi-bin/tallex?") + query);
}

} // namespace

QString serverUrl(const QString &host, const QString &pathAndQuery)
{
    return QStringLiteral("http://") + host + pathAndQuery;
}

QString stackLineQuery(const QString &stackLine)
{
    // simplified() trims and collapses runs of white space, so " 12A  100 200 " gives the words
    // 12A, 100 and 200, joined as 12A%20100%20200.
    const QStringList words = stackLine.simplified().split(QLatin1Char(' '));
    // Missing words read as empty: "12A" alone gives "12A%20%20".
    const auto word = [&words](int k) { return k < words.size() ? words.at(k) : QString(); };
    return word(0) + QStringLiteral("%20") + word(1) + QStringLiteral("%20") + word(2);
}

QString listModeText(ListMode mode)
{
    // Any mode other than Jobs is sent as "2".
    return mode == ListMode::Jobs ? QStringLiteral("1") : QStringLiteral("2");
}

std::optional<ListMode> listModeOf(const QString &text)
{
    // Reverses listModeText. Only "1" and "2" map back, so "01" or " 1" give nothing.
    for (const ListMode mode : { ListMode::Jobs, ListMode::Library }) {
        if (text == listModeText(mode))
            return mode;
    }
    return std::nullopt;
}

namespace ServerRequest {

QString versionUrl(const QString &host)
{
    return serverUrl(host, QStringLiteral("/cgi-bin/vorsk?f=zelvaversion"));
}

QString jobListUrl(const QString &host, const QString &listMode)
{
    return tallexUrl(host, QStringLiteral("f=ja&c=") + listMode);
}

QString filteredJobListUrl(
    const QString &host, const QString &name, const QString &password, const QString &listMode)
{
    // The name and password go into the query as they are, with no percent-encoding.
    return tallexUrl(host,
        QStringLiteral("l=") + name + QStringLiteral("&p=") + password + QStringLiteral("&f=ju&c=")
            + listMode);
}

QString stackListUrl(const QString &host, ListMode mode, const QString &jobOrCase)
{
    return tallexUrl(host,
        (mode == ListMode::Jobs ? QStringLiteral("f=jl&j=") : QStringLiteral("f=sl&s="))
            + jobOrCase);
}

QString scopeUrl(const QString &host, ListMode mode, const QString &jobOrCase)
{
    return tallexUrl(host,
        (mode == ListMode::Jobs ? QStringLiteral("f=jla&j=") : QStringLiteral("f=sla&s="))
            + jobOrCase);
}

QString stackSizeUrl(const QString &host, const QString &user, const QString &password,
    const QString &stackLine, const QString &listMode)
{
    return tallexUrl(host,
        QStringLiteral("l=") + user + QStringLiteral("&p=") + password + QStringLiteral("&f=ss&s=")
            + stackLineQuery(stackLine) + QStringLiteral("&c=") + listMode);
}

QString stackPathUrl(const QString &host, const QString &stackLine, const QString &listMode)
{
    return tallexUrl(host,
        QStringLiteral("f=sg&s=") + stackLineQuery(stackLine) + QStringLiteral("&c=") + listMode);
}

QString stackPositionListUrl(const QString &host, ListMode mode, const QString &jobOrCase)
{
    // A job's list carries the list mode; a case's goes without it.
    if (mode == ListMode::Jobs)
        return stackListUrl(host, mode, jobOrCase) + QStringLiteral("&c=") + listModeText(mode);
    return stackListUrl(host, mode, jobOrCase);
}

QString badStackListUrl(const QString &host, ListMode mode, const QString &jobOrCase)
{
    // This is the one job-or-case builder that sends the name under s for both modes, so only c
    // tells the two apart.
    return tallexUrl(
        host, QStringLiteral("f=sbl&s=") + jobOrCase + QStringLiteral("&c=") + listModeText(mode));
}

} // namespace ServerRequest
