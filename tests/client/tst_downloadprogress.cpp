// The arithmetic of a download run's progress bars, its remaining count, the
// stack path request and the storing of a stack file, without a window.

#include "downloadprogress.h"
#include "serverrequests.h"
#include "stackdownload.h"
#include "stackname.h"
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registering DownloadCounters and StoreResult as metatypes lets them serve as QTest data columns,
// since addColumn and QFETCH only take registered types.
Q_DECLARE_METATYPE(DownloadCounters)
Q_DECLARE_METATYPE(StackDownload::StoreResult)

namespace {

// The arguments follow the struct's order: stacks done, stacks done at the last estimate, average
// stack size in bytes, then the flag for counting whole stacks instead of bytes.
DownloadCounters counters(int doneCount, int lastDoneCount, int avgStackBytes, int byStacks)
{
    DownloadCounters c;
    c.doneCount = doneCount;
    c.lastDoneCount = lastDoneCount;
    c.avgStackBytes = avgStackBytes;
    c.progressByStacks = byStacks;
    return c;
}

// Compares field by field, so a failure names the counter that differs; a failing QCOMPARE returns
// only from this helper, but the test is still marked failed.
void compareCounters(const DownloadCounters &actual, const DownloadCounters &expected)
{
    QCOMPARE(actual.doneCount, expected.doneCount);
    QCOMPARE(actual.lastDoneCount, expected.lastDoneCount);
    QCOMPARE(actual.avgStackBytes, expected.avgStackBytes);
    QCOMPARE(actual.progressByStacks, expected.progressByStacks);
}

// Every file under root, as paths relative to it.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden is needed so a stored ".R1 2 3" is listed, and Subdirectories so a file written under
    // stacks/sub would show up; folders themselves are not listed.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // Sorted so the list can be compared with the expected list whatever order the iterator
    // yields.
    files.sort();
    return files;
}

} // namespace

class TestDownloadProgress : public QObject {
    Q_OBJECT

private slots:
    void totalSteps_data();
    void totalSteps();
    void report_data();
    void report();
    void remainingText_data();
    void remainingText();

    void stackPathUrl_data();
    void stackPathUrl();
    void storeKeepsTheFileInTheStacksFolder_data();
    void storeKeepsTheFileInTheStacksFolder();
    void storeReplacesAnOlderFileWhole();
    void storeFailureLeavesNoFileUnderTheName_data();
    void storeFailureLeavesNoFileUnderTheName();
};

void TestDownloadProgress::totalSteps_data()
{
    QTest::addColumn<DownloadCounters>("before");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("byStacks");

    // The rows say what totalSteps must return. With no average size yet there is nothing to
    // measure, so it returns 0 steps; in bytes, (2 done + 3 queued) * 1000 = 5000.
    QTest::newRow("no size estimate yet") << counters(0, 0, 0, 0) << 3 << 0 << 0;
    QTest::newRow("bytes of the stacks queued and done")
        << counters(2, 2, 1000, 0) << 3 << 5000 << 0;
    // 3 * 1000000000 overflows a 32-bit int to a negative value, so the bar falls back to counting
    // stacks: 0 + 3 = 3 steps, and the flag is set.
    QTest::newRow("bytes wrapping negative count stacks")
        << counters(0, 0, 1000000000, 0) << 3 << 3 << 1;
    // 5 * 2^30 wraps to exactly 2^30, which is still positive, so this row expects bytes and no
    // switch.
    QTest::newRow("bytes wrapping past zero stay bytes")
        << counters(0, 0, 1 << 30, 0) << 5 << (1 << 30) << 0;
    // Once the flag is set, stacks are counted even though 2 * 10 bytes would fit.
    QTest::newRow("once counting stacks, always") << counters(1, 1, 10, 1) << 1 << 2 << 1;
    QTest::newRow("nothing queued or done") << counters(0, 0, 500, 0) << 0 << 0 << 0;
}

void TestDownloadProgress::totalSteps()
{
    QFETCH(DownloadCounters, before);
    QFETCH(int, queued);
    QFETCH(int, steps);
    QFETCH(int, byStacks);

    DownloadCounters c = before;
    // totalSteps may change only progressByStacks; the other three counters must come back as they
    // went in.
    QCOMPARE(DownloadProgress::totalSteps(c, queued), steps);
    compareCounters(
        c, counters(before.doneCount, before.lastDoneCount, before.avgStackBytes, byStacks));
}

void TestDownloadProgress::report_data()
{
    QTest::addColumn<DownloadCounters>("before");
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("jobTotals");
    QTest::addColumn<int>("jobProgress");
    QTest::addColumn<DownloadCounters>("after");

    // Job progress is doneCount * average + bytes of the current stack: 0 * 60 + 10 = 10. The
    // first total is (0 + 2 queued) * 60 = 120.
    QTest::newRow("first report gives the estimate")
        << counters(0, 0, 0, 0) << 2 << 10 << 60 << QList<int> { 120 } << 10
        << counters(0, 0, 60, 0);
    QTest::newRow("later report of the same stack keeps the estimate") << counters(
        0, 0, 60, 0) << 2 << 3000 << 5000 << QList<int> {} << 3000 << counters(0, 0, 60, 0);
    // The average is recomputed only when doneCount passes lastDoneCount, as (average *
    // lastDoneCount + total) / doneCount: (60 * 0 + 70) / 1 = 70. Steps become (1 + 1) * 70 = 140,
    // and progress is 1 * 70 + 70 = 140.
    QTest::newRow("first report after a stack averages") << counters(1, 0, 60,
        0) << 1 << 70 << 70 << QList<int> { 140 } << 140 << counters(1, 1, 70, 0);
    // (100 * 2 + 51) / 3 = 83.67, truncated to 83; steps (3 + 1) * 83 = 332, progress 3 * 83 + 0 =
    // 249.
    QTest::newRow("average over several stacks truncates") << counters(3, 2, 100,
        0) << 1 << 0 << 51 << QList<int> { 332 } << 249 << counters(3, 3, 83, 0);
    QTest::newRow("unknown total gives no estimate")
        << counters(0, 0, 0, 0) << 1 << 500 << 0 << QList<int> { 0 } << 500 << counters(0, 0, 0, 0);
    // Two totals are sent, one for the first estimate and one for the finished stack, both (1 + 1)
    // * 40 = 80.
    QTest::newRow("no estimate yet and a stack done: both steps") << counters(1, 0, 0,
        0) << 1 << 40 << 40 << QList<int> { 80, 80 } << 80 << counters(1, 1, 40, 0);
    // (1 + 1) * 1500000000 wraps, so progress becomes the stack count 1, and no new total is sent
    // because no stack has finished since the last estimate.
    QTest::newRow("run bytes wrapping switch to counting stacks") << counters(1, 1, 1500000000,
        0) << 1 << 5 << 1500000000 << QList<int> {} << 1 << counters(1, 1, 1500000000, 1);
    // 2000000000 + 2000000000 wraps to -294967296, and halving it gives the -147483648 kept as the
    // average; the flag then makes the total 2 stacks.
    QTest::newRow("average wrapping in its sum counts stacks") << counters(2, 1, 2000000000,
        0) << 0 << 0 << 2000000000 << QList<int> { 2 } << 2 << counters(2, 2, -147483648, 1);
    QTest::newRow("counting stacks stays after a new estimate")
        << counters(1, 0, 50, 1) << 1 << 10 << 60 << QList<int> { 2 } << 1 << counters(1, 1, 60, 1);
    // lastDoneCount is raised to doneCount 0 without a new average or total, and progress is 0 *
    // 10 + 5 = 5.
    QTest::newRow("a counter below zero does not divide by zero")
        << counters(0, -1, 10, 0) << 1 << 5 << 20 << QList<int> {} << 5 << counters(0, 0, 10, 0);
}

void TestDownloadProgress::report()
{
    QFETCH(DownloadCounters, before);
    QFETCH(int, queued);
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(QList<int>, jobTotals);
    QFETCH(int, jobProgress);
    QFETCH(DownloadCounters, after);

    DownloadCounters c = before;
    const ProgressReport r = DownloadProgress::report(c, queued, done, total);
    QCOMPARE(r.jobTotalSteps, jobTotals);
    QCOMPARE(r.jobProgress, jobProgress);
    // The stack bar always shows the raw bytes done of the current stack.
    QCOMPARE(r.stackProgress, done);
    compareCounters(c, after);
}

void TestDownloadProgress::remainingText_data()
{
    QTest::addColumn<int>("numStacks");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("text");

    // Only a count of exactly 1 takes the singular; when the last reply failed, the text says 0
    // whatever the count.
    QTest::newRow("several") << 12 << true << "12 stacks remaining...";
    QTest::newRow("two") << 2 << true << "2 stacks remaining...";
    QTest::newRow("one") << 1 << true << "1 stack remaining...";
    QTest::newRow("none") << 0 << true << "0 stacks remaining...";
    QTest::newRow("several, last reply failed") << 5 << false << "0 stacks remaining...";
    QTest::newRow("one, last reply failed") << 1 << false << "0 stacks remaining...";
}

void TestDownloadProgress::remainingText()
{
    QFETCH(int, numStacks);
    QFETCH(bool, connected);
    QFETCH(QString, text);

    QCOMPARE(DownloadProgress::remainingText(numStacks, connected), text);
}

void TestDownloadProgress::stackPathUrl_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("url");

    // Only spaces are percent-encoded. The line is simplified, cut to its first three words, and
    // joined by single spaces; the mode follows as c=.
    QTest::newRow("three words, job mode")
        << "127.0.0.1:8080"
        << "R12 100 200"
        << "1"
        << "http://127.0.0.1:8080/cgi-bin/tallex?f=sg&s=R12%20100%20200&c=1";
    // With two words the third stays empty but its separating space is kept, hence the trailing
    // %20.
    QTest::newRow("two words leave the third empty")
        << "h"
        << "R12 100"
        << "2"
        << "http://h/cgi-bin/tallex?f=sg&s=R12%20100%20&c=2";
    QTest::newRow("white space simplified, further words dropped, no mode yet")
        << "h"
        << " R12\t100  200 9 "
        << ""
        << "http://h/cgi-bin/tallex?f=sg&s=R12%20100%20200&c=";
    QTest::newRow("nothing else encoded") << "h"
                                          << "R&1 +2 %3"
                                          << "1"
                                          << "http://h/cgi-bin/tallex?f=sg&s=R&1%20+2%20%3&c=1";
}

void TestDownloadProgress::stackPathUrl()
{
    QFETCH(QString, host);
    QFETCH(QString, line);
    QFETCH(QString, mode);
    QFETCH(QString, url);

    QCOMPARE(ServerRequest::stackPathUrl(host, line, mode), url);
}

void TestDownloadProgress::storeKeepsTheFileInTheStacksFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<StackDownload::StoreResult>("result");
    QTest::addColumn<QStringList>("files");

    using R = StackDownload::StoreResult;
    // A name is stored only as one non-empty path part other than "." or "..", with no zero
    // character or line feed, not starting with ';' or '*', and at most 99 characters long.
    QTest::newRow("stack line") << "R1 2 3" << R::Stored << QStringList { "stacks/R1 2 3" };
    QTest::newRow("hidden name") << ".R1 2 3" << R::Stored << QStringList { "stacks/.R1 2 3" };
    QTest::newRow("dots inside a word")
        << "R1..2 3 4" << R::Stored << QStringList { "stacks/R1..2 3 4" };
    QTest::newRow("parent folder") << "../R1 2 3" << R::Refused << QStringList();
    QTest::newRow("absolute path") << "/tmp/R1 2 3" << R::Refused << QStringList();
    QTest::newRow("sub folder") << "sub/R1 2 3" << R::Refused << QStringList();
    QTest::newRow("the parent itself") << ".." << R::Refused << QStringList();
    QTest::newRow("the folder itself") << "." << R::Refused << QStringList();
    QTest::newRow("empty") << "" << R::Refused << QStringList();
    QTest::newRow("zero character")
        << QStringLiteral("R1").append(QChar(0)).append("x") << R::Refused << QStringList();
    // The local jobs file would read these as its end line or a job line.
    QTest::newRow("begins with a semicolon") << ";R1 2 3" << R::Refused << QStringList();
    QTest::newRow("begins with a star") << "*R1 2 3" << R::Refused << QStringList();
    QTest::newRow("semicolon and star inside")
        << "R1;2*3 4" << R::Stored << QStringList { "stacks/R1;2*3 4" };
    QTest::newRow("line feed") << "R1\n;2 3" << R::Refused << QStringList();
    const QString line(99, QLatin1Char('r'));
    QTest::newRow("as long as a line of the local jobs file")
        << line << R::Stored << QStringList { "stacks/" + line };
    QTest::newRow("longer than a line of the local jobs file")
        << line + "r" << R::Refused << QStringList();
}

void TestDownloadProgress::storeKeepsTheFileInTheStacksFolder()
{
    QFETCH(QString, name);
    QFETCH(StackDownload::StoreResult, result);
    QFETCH(QStringList, files);

    QTemporaryDir root;
    // stacks/sub exists so that "sub/R1 2 3" would have a folder to land in; its refusal then
    // comes from the name check, not from a missing folder.
    QVERIFY(QDir(root.path()).mkpath("stacks/sub"));
    const QDir stacks(root.filePath("stacks"));
    // A zero byte inside: every byte counts, not the text up to it.
    static const char raw[] = "STACK\n\0\xff\xd8 body";
    const QByteArray bytes(raw, sizeof raw - 1);

    QCOMPARE(StackDownload::store(stacks, name, bytes.constData(), bytes.size()), result);
    // StackName::isValid must agree with store: every refused name is invalid, and every stored
    // one is valid.
    QCOMPARE(StackName::isValid(name), result != StackDownload::StoreResult::Refused);
    QCOMPARE(filesUnder(root.path()), files);
    for (const QString &file : files)
        QCOMPARE(TestFiles::readFile(root.filePath(file)), bytes);
}

void TestDownloadProgress::storeReplacesAnOlderFileWhole()
{
    QTemporaryDir root;
    const QDir stacks(root.path());
    const QByteArray longer(5000, 'o');
    // Writing 5000 bytes and then 3 must leave exactly "new", not "new" followed by the old tail;
    // a null pointer with size 0 stores an empty file.
    QVERIFY(StackDownload::store(stacks, "R1 2 3", longer.constData(), longer.size())
        == StackDownload::StoreResult::Stored);
    QVERIFY(StackDownload::store(stacks, "R1 2 3", "new", 3) == StackDownload::StoreResult::Stored);
    QCOMPARE(TestFiles::readFile(root.filePath("R1 2 3")), QByteArray("new"));
    QVERIFY(
        StackDownload::store(stacks, "R1 2 3", nullptr, 0) == StackDownload::StoreResult::Stored);
    QCOMPARE(TestFiles::readFile(root.filePath("R1 2 3")), QByteArray());
    // The single file left shows the rewrites leave no other file behind in the folder.
    QCOMPARE(filesUnder(root.path()), QStringList { "R1 2 3" });
}

void TestDownloadProgress::storeFailureLeavesNoFileUnderTheName_data()
{
    QTest::addColumn<QString>("inTheWay");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("stacks folder missing") << "" << QStringList();
    QTest::newRow("a folder holds the name") << "folder" << QStringList();
    QTest::newRow("a link to a file outside holds the name")
        << "link" << QStringList { "outside", "stacks/R1 2 3" };
}

void TestDownloadProgress::storeFailureLeavesNoFileUnderTheName()
{
    QFETCH(QString, inTheWay);
    QFETCH(QStringList, files);

    QTemporaryDir root;
    const QDir stacks(root.filePath("stacks"));
    const QString path = stacks.filePath("R1 2 3");
    // The stacks folder is created only when something has to stand in the way; the first row
    // leaves it missing altogether.
    if (!inTheWay.isEmpty())
        QVERIFY(QDir(root.path()).mkpath("stacks"));
    if (inTheWay == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    if (inTheWay == QLatin1String("link")) {
        QFile outside(root.filePath("outside"));
        QVERIFY(outside.open(QIODevice::WriteOnly) && outside.write("mine") == 4);
        outside.close();
        // The link takes the target name, so a store that followed it would overwrite "outside".
        QVERIFY(QFile::link(root.filePath("outside"), path));
    }

    QVERIFY(
        StackDownload::store(stacks, "R1 2 3", "body", 4) == StackDownload::StoreResult::Failed);
    // After a failure no regular file holds the name: a folder stays a folder, a link stays a
    // link, and the outside file still reads "mine".
    QCOMPARE(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink(), false);
    QCOMPARE(QFileInfo(path).isDir(), inTheWay == QLatin1String("folder"));
    QCOMPARE(QFileInfo(path).isSymLink(), inTheWay == QLatin1String("link"));
    QCOMPARE(filesUnder(root.path()), files);
    if (inTheWay == QLatin1String("link"))
        QCOMPARE(TestFiles::readFile(root.filePath("outside")), QByteArray("mine"));
}

// QTEST_GUILESS_MAIN starts a core application without widgets, which is enough because no window
// is created here.
QTEST_GUILESS_MAIN(TestDownloadProgress)
#include "tst_downloadprogress.moc"
