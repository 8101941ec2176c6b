// The stand-in service the client tests talk to: its answers, its rules and
// its request log, and that no request reaches a file outside its data folder.

#include "standinrule.h"
#include "standinservice.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stored as the stack file for the line "R1 10 20" and expected back byte for byte from
// "/stacks/R1%2010%2020", in both the stack file row and through the URL that f=sg hands out.
const QByteArray stackHeader = "STACK\nR1\na\nb c d e f\n40 1 1\ncam\nopt\n1 1 1 1\n10 20\n7\n";

// Keeps what the tests check from one finished reply, so the reply object can be deleted before
// the checks run.
struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray contentLength; // as announced; empty when none was
    // Empty when the reply had no such header, as QNetworkReply::rawHeader returns for a missing
    // name.
    QByteArray transferEncoding;
};

} // namespace

class TestStandin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void answers_data();
    void answers();
    void stackPathNamesFetchableUrl();
    void refusesNamesOutsideItsFolders_data();
    void refusesNamesOutsideItsFolders();
    void streamsLargeFileIntact();
    void slowAndCutBodiesKeepTheirLength_data();
    void slowAndCutBodiesKeepTheirLength();
    void logsEveryRequestLine();
    void rulesFileIsReadWhenItChanges();
    void parsesRules_data();
    void parsesRules();

private:
    // Sends a GET for a target path and query on the service, waits for the reply to finish, and
    // returns its status, body and two length headers.
    Fetched fetch(const QString &target);

    // A folder outside the service's data folder, kept for the whole test case so the file that a
    // link in the data folder points to stays in place.
    QTemporaryDir outside;
    StandinService service;
    QNetworkAccessManager manager;
};

Fetched TestStandin::fetch(const QString &target)
{
    // service.url turns a target such as "/stacks/R1%2010%2020" into a full URL on the running
    // service.
    QNetworkRequest request(QUrl(service.url(target)));
    QNetworkReply *reply = manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // QTRY_COMPARE ends its function with a plain return when it fails, so it sits in a lambda to
    // let fetch return a value; QTest has already recorded any failure.
    [&] { QTRY_COMPARE(finished.count(), 1); }();
    Fetched result;
    // A reply with no HTTP status, such as a refused connection, gives an invalid attribute and so
    // 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentLength = reply->rawHeader("Content-Length");
    result.transferEncoding = reply->rawHeader("Transfer-Encoding");
    // The manager made the reply; deleteLater frees it once control is back in the event loop.
    reply->deleteLater();
    return result;
}

// Fills the data folder once for every test function, with paths relative to dataDir().
void TestStandin::initTestCase()
{
    QVERIFY(service.isRunning());
    QVERIFY(service.put("version.txt", "Zelva 3-D 1.8"));
    QVERIFY(service.put("password.txt", "sesame\n"));
    QVERIFY(service.put("jobs.txt", "R1 J1 x Mar 7 10:00 2005 k1\n"));
    QVERIFY(service.put("cases.txt", "2041 x Feb 1 11:00 2006 k2\n"));
    QVERIFY(service.put("users/ann.txt", "R1 J1 x Mar 7 10:00 2005 k1\n"));
    // A name with a slash is kept as one file under its encoded name: the "filtered case list" row
    // asks for l=C57BL/6J and expects exactly this file's text.
    QVERIFY(service.put("strains/C57BL%2F6J.txt", "2041 x Feb 1 11:00 2006 k2\n"));
    QVERIFY(service.put("jobs/J1/stacks.txt", "R1 10 20\nR1 30 40\n"));
    QVERIFY(service.put("jobs/J1/scope.txt", "Zeiss\n"));
    QVERIFY(service.put("jobs/J1/bad.txt", "R1 50 60\n"));
    QVERIFY(service.put("cases/2041/stacks.txt", "2041 1 2\n"));
    QVERIFY(service.put("cases/2041/scope.txt", "Nikon\n"));
    // The stack line with its blanks is the file name itself.
    QVERIFY(service.put("stacks/R1 10 20", stackHeader));
    QVERIFY(service.put("small_slides/R1", "small R1"));
    QVERIFY(service.put("whole_slides/R1", "whole R1"));
    QVERIFY(service.put("fiducials/R1", "plain"));
    QVERIFY(service.put("fiducials/R1.Zeiss.new", "scoped"));
    // Served by nobody: the "hidden file" row expects a refusal and no "hidden" in the body.
    QVERIFY(service.put("fiducials/.hidden", "hidden"));

    QVERIFY(outside.isValid());
    QFile secret(outside.filePath("secret"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("outside the data folder");
    secret.close();
    // A link inside small_slides that points at the secret file, so a request for
    // "/small_slides/link" would leave the data folder if the link were followed.
    QVERIFY(QFile::link(secret.fileName(), service.dataDir() + "/small_slides/link"));
}

// Runs before each test function and each data row, so a delay, failure or rule and the logged
// lines from one case never reach the next.
void TestStandin::init()
{
    service.clearRules();
    service.clearLog();
}

void TestStandin::answers_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("version") << "/cgi-bin/vorsk?f=zelvaversion" << 200
                             << QByteArray("Zelva 3-D 1.8");
    QTest::newRow("job list") << "/cgi-bin/tallex?f=ja&c=1" << 200
                              << QByteArray("R1 J1 x Mar 7 10:00 2005 k1\n");
    QTest::newRow("case list") << "/cgi-bin/tallex?f=ja&c=2" << 200
                               << QByteArray("2041 x Feb 1 11:00 2006 k2\n");
    // The keys must come in a set order: c before f is refused with 400.
    QTest::newRow("keys out of order are refused")
        << "/cgi-bin/tallex?c=1&f=ja" << 400 << QByteArray();
    QTest::newRow("filtered job list") << "/cgi-bin/tallex?l=ann&p=sesame&f=ju&c=1" << 200
                                       << QByteArray("R1 J1 x Mar 7 10:00 2005 k1\n");
    QTest::newRow("filtered case list") << "/cgi-bin/tallex?l=C57BL/6J&p=sesame&f=ju&c=2" << 200
                                        << QByteArray("2041 x Feb 1 11:00 2006 k2\n");
    // A user with no file of their own gets an empty list, not an error.
    QTest::newRow("someone without jobs")
        << "/cgi-bin/tallex?l=bob&p=sesame&f=ju&c=1" << 200 << QByteArray();
    // The password is checked against password.txt before any list is read.
    QTest::newRow("wrong password")
        << "/cgi-bin/tallex?l=ann&p=guess&f=ju&c=1" << 403 << QByteArray();
    QTest::newRow("stack list of a job")
        << "/cgi-bin/tallex?f=jl&j=J1" << 200 << QByteArray("R1 10 20\nR1 30 40\n");
    // An added c key does not change the stack list of a job.
    QTest::newRow("stack list with the list mode")
        << "/cgi-bin/tallex?f=jl&j=J1&c=1" << 200 << QByteArray("R1 10 20\nR1 30 40\n");
    QTest::newRow("stack list of a case")
        << "/cgi-bin/tallex?f=sl&s=2041" << 200 << QByteArray("2041 1 2\n");
    QTest::newRow("scope of a job") << "/cgi-bin/tallex?f=jla&j=J1" << 200 << QByteArray("Zeiss\n");
    QTest::newRow("scope of a case")
        << "/cgi-bin/tallex?f=sla&s=2041" << 200 << QByteArray("Nikon\n");
    QTest::newRow("stack size is the image count")
        << "/cgi-bin/tallex?l=ann&p=sesame&f=ss&s=R1%2010%2020&c=1" << 200 << QByteArray("7\n");
    // f=sbl with s=J1 reads jobs/J1/bad.txt; a case with no such file gets 200 and an empty body.
    QTest::newRow("bad stack list")
        << "/cgi-bin/tallex?f=sbl&s=J1&c=1" << 200 << QByteArray("R1 50 60\n");
    QTest::newRow("no bad stacks") << "/cgi-bin/tallex?f=sbl&s=2041&c=2" << 200 << QByteArray();
    QTest::newRow("unknown job") << "/cgi-bin/tallex?f=jl&j=J9" << 404 << QByteArray();
    QTest::newRow("unknown function") << "/cgi-bin/tallex?f=zz&c=1" << 400 << QByteArray();
    QTest::newRow("small slide image") << "/small_slides/R1" << 200 << QByteArray("small R1");
    QTest::newRow("whole slide image") << "/whole_slides/R1" << 200 << QByteArray("whole R1");
    QTest::newRow("plain fiducials") << "/fiducials/R1" << 200 << QByteArray("plain");
    QTest::newRow("scope fiducials") << "/fiducials/R1.Zeiss.new" << 200 << QByteArray("scoped");
    // An empty scope gives two dots in a row; no such file exists, so 404.
    QTest::newRow("missing fiducials") << "/fiducials/R1..new" << 404 << QByteArray();
    QTest::newRow("stack file") << "/stacks/R1%2010%2020" << 200 << stackHeader;
}

void TestStandin::answers()
{
    QFETCH(QString, target);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    const Fetched got = fetch(target);
    QCOMPARE(got.status, status);
    // Bodies of error replies are not compared.
    if (status == 200)
        QCOMPARE(got.body, body);
}

void TestStandin::stackPathNamesFetchableUrl()
{
    const Fetched path = fetch("/cgi-bin/tallex?f=sg&s=R1%2010%2020&c=1");
    QCOMPARE(path.status, 200);
    // No line end: the client takes the reply as the URL unchanged.
    QCOMPARE(path.body, service.url("/stacks/R1%2010%2020").toLatin1());
    // A stack line without a stack file gets 404 rather than a URL.
    QCOMPARE(fetch("/cgi-bin/tallex?f=sg&s=R1%209%209&c=1").status, 404);
}

// Every row names a file through an encoded separator, a parent folder, a link, a hidden name or
// an absolute path.
void TestStandin::refusesNamesOutsideItsFolders_data()
{
    QTest::addColumn<QString>("target");

    QTest::newRow("encoded parent folder") << "/stacks/..%2Fpassword.txt";
    QTest::newRow("encoded dots") << "/stacks/%2e%2e%2fpassword.txt";
    QTest::newRow("parent folder in a job") << "/cgi-bin/tallex?f=jl&j=..";
    QTest::newRow("separators in a job") << "/cgi-bin/tallex?f=jl&j=..%2F..%2Fjobs%2FJ1";
    QTest::newRow("separators in a user") << "/cgi-bin/tallex?l=..%2Fjobs&p=sesame&f=ju&c=1";
    QTest::newRow("hidden file") << "/fiducials/.hidden";
    QTest::newRow("link out of the data folder") << "/small_slides/link";
    QTest::newRow("absolute path as stack line") << "/cgi-bin/tallex?f=sg&s=%2Fetc%2Fpasswd&c=1";
    // password.txt lies in the data folder root, yet only the f= functions read it; asking for it
    // by path is refused.
    QTest::newRow("data folder file by its path") << "/password.txt";
}

void TestStandin::refusesNamesOutsideItsFolders()
{
    QFETCH(QString, target);
    const Fetched got = fetch(target);
    // Either refusal is accepted; the message is the status that came back.
    QVERIFY2(got.status == 400 || got.status == 404, QByteArray::number(got.status));
    // The three words appear only in password.txt, the secret file and the hidden file, so none of
    // them may leak into any body.
    QVERIFY(!got.body.contains("sesame"));
    QVERIFY(!got.body.contains("outside"));
    QVERIFY(!got.body.contains("hidden"));
}

void TestStandin::streamsLargeFileIntact()
{
    // Just over 6 MiB with an odd tail of 17 bytes, so the last block the service sends is a short
    // one.
    QByteArray big(6 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype k = 0; k < big.size(); ++k)
        big[k] = char((k * 7919) >> 5);
    QVERIFY(service.put("stacks/big", big));
    const Fetched got = fetch("/stacks/big");
    QCOMPARE(got.status, 200);
    QCOMPARE(got.body.size(), big.size());
    QVERIFY(got.body == big);
}

void TestStandin::slowAndCutBodiesKeepTheirLength_data()
{
    QTest::addColumn<int>("slowChunk"); // 0: sent at once
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<int>("cut"); // -1: the whole body
    QTest::addColumn<bool>("announced");

    // 10000 bytes sent in 700-byte pieces make 14 full pieces and one of 300; cut at 3000, the
    // client gets 4 full pieces and 200 bytes more.
    QTest::newRow("slow") << 700 << false << -1 << true;
    QTest::newRow("slow and cut") << 700 << false << 3000 << true;
    QTest::newRow("cut") << 0 << false << 3000 << true;
    // Chunked sending replaces Content-Length with Transfer-Encoding: chunked, so nothing is
    // announced.
    QTest::newRow("chunked, length unknown") << 700 << true << -1 << false;
    QTest::newRow("chunked and cut") << 700 << true << 3000 << false;
}

void TestStandin::slowAndCutBodiesKeepTheirLength()
{
    QFETCH(int, slowChunk);
    QFETCH(bool, chunked);
    QFETCH(int, cut);
    QFETCH(bool, announced);

    QByteArray body(10000, Qt::Uninitialized);
    for (qsizetype k = 0; k < body.size(); ++k)
        body[k] = char(k * 31);
    QVERIFY(service.put("stacks/paced", body));
    // Chunked sending is set only together with a piece size; the 2 is the interval between
    // pieces.
    if (slowChunk > 0 && chunked)
        service.sendChunked("/stacks/paced", slowChunk, 2);
    else if (slowChunk > 0)
        service.sendSlowly("/stacks/paced", slowChunk, 2);
    // A cut applies on top of any pacing, or alone when the body is sent at once.
    if (cut >= 0)
        service.cutAfter("/stacks/paced", cut);

    const Fetched got = fetch("/stacks/paced");
    QCOMPARE(got.status, 200);
    // The announced length is the whole 10000 bytes even when the body is cut short.
    QCOMPARE(got.contentLength, announced ? QByteArray::number(body.size()) : QByteArray());
    QCOMPARE(got.transferEncoding, announced ? QByteArray() : QByteArray("chunked"));
    // A cut body ends short of what was announced, as on a dropped connection.
    QCOMPARE(got.body, cut >= 0 ? body.left(cut) : body);
}

// Lines are logged as they arrived: percent encoding stays, and a request for an unknown job is
// logged like any other.
void TestStandin::logsEveryRequestLine()
{
    fetch("/cgi-bin/tallex?f=ja&c=1");
    fetch("/cgi-bin/tallex?f=jl&j=J%20X");
    QCOMPARE(service.requestLines(),
        QStringList({ "GET /cgi-bin/tallex?f=ja&c=1 HTTP/1.1",
            "GET /cgi-bin/tallex?f=jl&j=J%20X HTTP/1.1" }));
    QCOMPARE(service.requestTargets(),
        QStringList({ "/cgi-bin/tallex?f=ja&c=1", "/cgi-bin/tallex?f=jl&j=J%20X" }));
}

// rules.txt is read again whenever it changes, and removing it drops every rule.
void TestStandin::rulesFileIsReadWhenItChanges()
{
    QVERIFY(
        service.put("rules.txt", "# the job list is down\n/cgi-bin/tallex?f=ja&c=1 status 503\n"));
    QCOMPARE(fetch("/cgi-bin/tallex?f=ja&c=1").status, 503);
    QCOMPARE(fetch("/cgi-bin/tallex?f=ja&c=2").status, 200);
    // A target without a query matches every query of its path.
    QVERIFY(service.put("rules.txt", "/cgi-bin/tallex status 500\n"));
    QCOMPARE(fetch("/cgi-bin/tallex?f=ja&c=2").status, 500);
    QVERIFY(QFile::remove(service.dataDir() + "/rules.txt"));
    QCOMPARE(fetch("/cgi-bin/tallex?f=ja&c=1").status, 200);
}

// Each row gives a rule line, whether it parses, and whether the parsed rule matches the target.
void TestStandin::parsesRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("matches");

    QTest::newRow("status for one target") << "/a?x=1 status 500" << true << "/a?x=1" << true;
    QTest::newRow("other query of that path") << "/a?x=1 status 500" << true << "/a?x=2" << false;
    QTest::newRow("a path takes every query") << "/a delay 10" << true << "/a?x=2" << true;
    QTest::newRow("a prefix") << "/stacks/* cut 10" << true << "/stacks/R1%201%202" << true;
    // slow and chunked take two numbers, the piece size and the interval; one number is not a
    // rule.
    QTest::newRow("slow needs its interval") << "/a slow 100" << false << "/a" << false;
    QTest::newRow("slow chunks") << "/a slow 100 5" << true << "/a" << true;
    QTest::newRow("chunked needs its interval") << "/a chunked 100" << false << "/a" << false;
    QTest::newRow("chunked") << "/a chunked 100 5" << true << "/a" << true;
    QTest::newRow("comment") << "# /a status 500" << false << "/a" << false;
    QTest::newRow("unknown kind") << "/a explode 1" << false << "/a" << false;
    QTest::newRow("negative value") << "/a delay -5" << false << "/a" << false;
}

void TestStandin::parsesRules()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(QString, target);
    QFETCH(bool, matches);

    // The optional is empty for comments, unknown kinds, missing numbers and negative values.
    const auto rule = StandinRule::parse(line);
    QCOMPARE(rule.has_value(), valid);
    // The matches column is checked only for rows whose line parsed.
    if (rule)
        QCOMPARE(rule->matches(target), matches);
}

// Needs only an event loop for the network and the signal spies, no widgets.
QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
