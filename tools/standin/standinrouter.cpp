/*
 * Maps each request target to an answer drawn from files under the data folder. answer dispatches
 * on the path: two cgi-bin endpoints, fixed static folders and two HTML pages. tallex then
 * dispatches on the exact sequence of query keys and the value of f. Every file name passes
 * through safeFile, which checks each name part and requires the resolved file to lie under the
 * canonical data folder. textFile and staticFile wrap its result in an answer that carries a file
 * path rather than the bytes.
 */
#include "standinrouter.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>

namespace {

using QueryItems = QList<QPair<QString, QString>>;

// Keys are kept as written and only values are percent-decoded, so "f=ju&l=C57BL%2F6J" gives ("f",
// "ju") and ("l", "C57BL/6J"); a part without "=" gets an empty value.
QueryItems parseQuery(const QString &query)
{
    QueryItems items;
    if (query.isEmpty())
        return items;
    for (const QString &part : query.split(QLatin1Char('&'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? part : part.left(eq);
        const QString value = eq < 0 ? QString() : part.mid(eq + 1);
        items.append({ key, QUrl::fromPercentEncoding(value.toLatin1()) });
    }
    return items;
}

// Keys are joined in order, so tallex matches only an exact sequence: "f=ja&c=1" gives "f,c" and
// matches, while "c=1&f=ja" gives "c,f" and falls through to 400.
QString keysOf(const QueryItems &items)
{
    QStringList keys;
    for (const auto &item : items)
        keys.append(item.first);
    return keys.join(QLatin1Char(','));
}

// Returns the first value for the key, or an empty string when the key is absent.
QString valueOf(const QueryItems &items, const char *key)
{
    for (const auto &item : items) {
        if (item.first == QLatin1String(key))
            return item.second;
    }
    return QString();
}

// Rejects an empty name, a leading dot (which covers "." and ".."), and any slash, backslash or
// NUL, so a name can only be one entry of one folder.
bool isSafeName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Anything but "1" or "2" gives an empty folder, which callers answer with 400.
QString modeFolder(const QString &mode)
{
    if (mode == QLatin1String("1"))
        return QStringLiteral("jobs");
    if (mode == QLatin1String("2"))
        return QStringLiteral("cases");
    return QString();
}

} // namespace

StandinAnswer StandinAnswer::error(int status)
{
    StandinAnswer answer;
    answer.status = status;
    answer.body = "Status " + QByteArray::number(status) + "\n";
    return answer;
}

// The canonical root is fixed here; if the folder could not be resolved at this point it stays
// empty, and safeFile then rejects every lookup.
StandinRouter::StandinRouter(const QString &dataDir)
    : root(dataDir), canonicalRoot(QFileInfo(dataDir).canonicalFilePath())
{
}

StandinAnswer StandinRouter::answer(const QString &target, const QString &host) const
{
    const int mark = target.indexOf(QLatin1Char('?'));
    const QString path = mark < 0 ? target : target.left(mark);
    const QString query = mark < 0 ? QString() : target.mid(mark + 1);

    // The version file is served only for exactly this query string.
    if (path == QLatin1String("/cgi-bin/vorsk")) {
        if (query != QLatin1String("f=zelvaversion"))
            return StandinAnswer::error(400);
        return textFile(QStringLiteral("version.txt"));
    }
    if (path == QLatin1String("/cgi-bin/tallex"))
        return tallex(query, host);
    // Paths other than the two cgi-bin ones accept no query at all.
    if (!query.isEmpty())
        return StandinAnswer::error(400);

    for (const char *folder : { "small_slides", "whole_slides", "fiducials", "stacks" }) {
        const QString prefix = QLatin1Char('/') + QLatin1String(folder) + QLatin1Char('/');
        // The rest of the path must be a single percent-encoded name; since a decoded name may
        // hold no slash, "/stacks/a%2Fb" and "/stacks/sub/x" both end in 404.
        if (path.startsWith(prefix))
            return staticFile(QLatin1String(folder), path.mid(prefix.size()));
    }
    // The pages the client opens in the browser, for the demo.
    if (path == QLatin1String("/zelva_tutorial.html")
        || path == QLatin1String("/register_download.html")) {
        StandinAnswer page = staticFile(QString(), path.mid(1));
        page.contentType = "text/html";
        return page;
    }
    return StandinAnswer::error(404);
}

StandinAnswer StandinRouter::tallex(const QString &query, const QString &host) const
{
    const QueryItems items = parseQuery(query);
    const QString keys = keysOf(items);
    const QString function = valueOf(items, "f");
    const QString mode = valueOf(items, "c");

    if (keys == QLatin1String("f,c") && function == QLatin1String("ja")) {
        if (mode == QLatin1String("1"))
            return textFile(QStringLiteral("jobs.txt"));
        if (mode == QLatin1String("2"))
            return textFile(QStringLiteral("cases.txt"));
        return StandinAnswer::error(400);
    }
    if (keys == QLatin1String("l,p,f,c") && function == QLatin1String("ju")) {
        if (!passwordMatches(valueOf(items, "p")))
            return StandinAnswer::error(403);
        const QString who = valueOf(items, "l");
        const QString folder = mode == QLatin1String("1") ? QStringLiteral("users")
            : mode == QLatin1String("2")                  ? QStringLiteral("strains")
                                                          : QString();
        // Strain names hold slashes ("C57BL/6J"): the file is named by the
        // percent-encoded name.
        const QString file = QString::fromLatin1(QUrl::toPercentEncoding(who));
        // An unknown mode, or an empty login that encodes to an empty file name, gets 400.
        if (folder.isEmpty() || !isSafeName(file))
            return StandinAnswer::error(400);
        // Someone without jobs gets an empty list.
        return textFile(folder + QLatin1Char('/') + file + QStringLiteral(".txt"), true);
    }
    // The job list also accepts a trailing c key, which is never read.
    const bool jobList = keys == QLatin1String("f,j") || keys == QLatin1String("f,j,c");
    if (jobList && (function == QLatin1String("jl") || function == QLatin1String("jla"))) {
        const QString job = valueOf(items, "j");
        if (!isSafeName(job))
            return StandinAnswer::error(400);
        const char *file = function == QLatin1String("jl") ? "/stacks.txt" : "/scope.txt";
        return textFile(QStringLiteral("jobs/") + job + QLatin1String(file));
    }
    if (keys == QLatin1String("f,s")
        && (function == QLatin1String("sl") || function == QLatin1String("sla"))) {
        const QString job = valueOf(items, "s");
        if (!isSafeName(job))
            return StandinAnswer::error(400);
        const char *file = function == QLatin1String("sl") ? "/stacks.txt" : "/scope.txt";
        return textFile(QStringLiteral("cases/") + job + QLatin1String(file));
    }
    if (keys == QLatin1String("f,s,c") && function == QLatin1String("sbl")) {
        const QString job = valueOf(items, "s");
        if (!isSafeName(job) || modeFolder(mode).isEmpty())
            return StandinAnswer::error(400);
        return textFile(
            modeFolder(mode) + QLatin1Char('/') + job + QStringLiteral("/bad.txt"), true);
    }
    if (keys == QLatin1String("f,s,c") && function == QLatin1String("sg")) {
        const QString stackLine = valueOf(items, "s");
        if (safeFile(QStringLiteral("stacks"), stackLine).isEmpty())
            return StandinAnswer::error(404);
        StandinAnswer answer;
        // No line end: the client fetches the reply text unchanged.
        answer.body = "http://" + host.toLatin1() + "/stacks/" + QUrl::toPercentEncoding(stackLine);
        return answer;
    }
    if (keys == QLatin1String("l,p,f,s,c") && function == QLatin1String("ss")) {
        if (!passwordMatches(valueOf(items, "p")))
            return StandinAnswer::error(403);
        return stackImageCount(valueOf(items, "s"));
    }
    return StandinAnswer::error(400);
}

StandinAnswer StandinRouter::textFile(const QString &relativePath, bool emptyWhenMissing) const
{
    // Splits at the last slash: "jobs/J1/stacks.txt" gives folder "jobs/J1" and name "stacks.txt".
    const QString folder = relativePath.section(QLatin1Char('/'), 0, -2);
    const QString name = relativePath.section(QLatin1Char('/'), -1);
    const QString path = safeFile(folder, name);
    if (path.isEmpty())
        return emptyWhenMissing ? StandinAnswer() : StandinAnswer::error(404);
    StandinAnswer answer;
    answer.filePath = path;
    return answer;
}

StandinAnswer StandinRouter::staticFile(const QString &folder, const QString &encodedName) const
{
    const QString path = safeFile(folder, QUrl::fromPercentEncoding(encodedName.toLatin1()));
    if (path.isEmpty())
        return StandinAnswer::error(404);
    StandinAnswer answer;
    answer.filePath = path;
    // Both slide folders end in "slides" and are sent as JPEG. The HTML pages come with an empty
    // folder and get their type from the caller.
    answer.contentType
        = folder.endsWith(QLatin1String("slides")) ? "image/jpeg" : "application/octet-stream";
    return answer;
}

StandinAnswer StandinRouter::stackImageCount(const QString &stackLine) const
{
    const QString path = safeFile(QStringLiteral("stacks"), stackLine);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return StandinAnswer::error(404);
    // The image count stands on the tenth header line.
    QByteArray line;
    // Reads up to ten lines; a shorter file leaves the last line read. toInt gives 0 for text that
    // is not a number, so such a file answers "0\n" rather than an error.
    for (int k = 0; k < 10 && !file.atEnd(); ++k)
        line = file.readLine(4096);
    StandinAnswer answer;
    answer.body = QByteArray::number(line.trimmed().toInt()) + "\n";
    return answer;
}

QString StandinRouter::safeFile(const QString &folder, const QString &name) const
{
    if (!isSafeName(name) || canonicalRoot.isEmpty())
        return QString();
    // Each folder part must pass the same check as the name, so no part can be ".." or empty after
    // splitting.
    for (const QString &part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (!isSafeName(part))
            return QString();
    }
    const QFileInfo info(root.filePath(folder.isEmpty() ? name : folder + QLatin1Char('/') + name));
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath resolves symbolic links and is empty for a path that does not exist, so a
    // link leading out of the data folder, or to a folder, gives an empty result. The added slash
    // keeps a sibling such as "/data2" from matching the root "/data".
    if (canonical.isEmpty() || !info.isFile()
        || !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        return QString();
    return canonical;
}

bool StandinRouter::passwordMatches(const QString &password) const
{
    QFile file(root.filePath(QStringLiteral("password.txt")));
    // Without a readable password.txt, every password is accepted. Otherwise the file's first
    // line, trimmed, must equal the given value exactly; the file is read again on each request.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return QString::fromUtf8(file.readLine()).trimmed() == password;
}
