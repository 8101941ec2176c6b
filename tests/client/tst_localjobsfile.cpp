// The two home-folder files of the local stacks: the local jobs file and the
// location file, read and written without a window.

#include "homefile.h"
#include "hostilefiles.h"
#include "localjobsedit.h"
#include "localjobsfile.h"
#include "stackname.h"
#include "stackslocation.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// Checks, table by table, how LocalJobsFile reads, formats, filters and writes the local jobs
// file, how LocalJobsEdit edits it, and how StacksLocation stores the location. Bytes are fed in
// through QBuffer or a real file in a QTemporaryDir and compared with expected QList<LocalJob>
// values. The expected rows pin down the format. A line starting with a star opens a job, and the
// lines under it are stack names. A line starting with a semicolon ends the list, and text is
// Latin-1 at one byte a character. Write cases run under FileSizeLimit to check that a failed
// write leaves the earlier file as it was. Q_DECLARE_METATYPE is what lets QList<LocalJob> serve
// as a QTest column type.
Q_DECLARE_METATYPE(QList<LocalJob>)

class TestLocalJobsFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before any other slot, so what it sets holds for every data row below.
    void initTestCase();
    void read_data();
    void read();
    void keepListed_data();
    void keepListed();
    void edits_data();
    void edits();
    void format_data();
    void format();
    void writeThenReadGivesTheJobsBack();
    void writtenStackNamesReadBack_data();
    void writtenStackNamesReadBack();
    void longJobNamesKeepTheJobsAfterThem_data();
    void longJobNamesKeepTheJobsAfterThem();
    void writeReplacesTheWholeFile();
    void writeCutShortKeepsTheOldFile();
    void writeIntoMissingFolderFails();

    // The slots from here on cover the location file through StacksLocation rather than
    // LocalJobsFile.
    void locationIsStoredWithoutLineBreak();
    void shorterLocationReplacesLongerOne();
    void locationIsTheFirstLineUnchanged_data();
    void locationIsTheFirstLineUnchanged();
    void missingLocationFileReadsEmpty();
    void locationWriteCutShortKeepsTheOldFile();
};

// The placement rows of edits_data expect collation order, so they depend on this default locale
// being set first.
void TestLocalJobsFile::initTestCase()
{
    // Collation, not character codes, orders the list: "x" before "Y".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Each row gives raw file bytes and the jobs read must return; the 98 and 99 byte rows show lines
// arriving in pieces of at most 99 bytes, line feed included.
void TestLocalJobsFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<LocalJob>>("jobs");

    // a99 fills a whole 99-byte piece by itself, while a98 leaves exactly one byte for the line
    // feed.
    const QByteArray a99(99, 'a');
    const QByteArray a98(98, 'a');

    QTest::newRow("one job, two stacks, end line")
        << QByteArray("*A\nx y z\nu v w\n;") << QList<LocalJob> { { "A", { "x y z", "u v w" } } };
    QTest::newRow("two jobs") << QByteArray("*A\nx\n*B\ny\nz\n;")
                              << QList<LocalJob> { { "A", { "x" } }, { "B", { "y", "z" } } };
    // Only the text between the first star and the next star becomes the name; the rest of that
    // line is dropped.
    QTest::newRow("second star ends the name")
        << QByteArray("*Job 7*rest of line\nx\n;") << QList<LocalJob> { { "Job 7", { "x" } } };
    QTest::newRow("a lone star is an empty name")
        << QByteArray("*\nx\n;") << QList<LocalJob> { { "", { "x" } } };
    QTest::newRow("no end line: read to the end")
        << QByteArray("*A\nx\ny") << QList<LocalJob> { { "A", { "x", "y" } } };
    QTest::newRow("nothing after the end line is read")
        << QByteArray("*A\nx\n;\n*B\ny\n") << QList<LocalJob> { { "A", { "x" } } };
    QTest::newRow("any line beginning with a semicolon ends")
        << QByteArray("*A\nx\n;junk\ny\n") << QList<LocalJob> { { "A", { "x" } } };
    // Only the line feed is stripped, so CR LF files keep a trailing carriage return in every
    // name, which keepListed then matches to no file.
    QTest::newRow("carriage returns stay in the names")
        << QByteArray("*A\r\nx\r\n;") << QList<LocalJob> { { "A\r", { "x\r" } } };
    QTest::newRow("an empty line is a stack line")
        << QByteArray("*A\n\nx\n;") << QList<LocalJob> { { "A", { "", "x" } } };
    // Blanks around a stack name are not trimmed, and an empty line before the end line is still a
    // stack.
    QTest::newRow("only one line feed is dropped")
        << QByteArray("*A\n x \n\n;") << QList<LocalJob> { { "A", { " x ", "" } } };
    QTest::newRow("empty file") << QByteArray() << QList<LocalJob> {};
    QTest::newRow("only the end line") << QByteArray(";") << QList<LocalJob> {};
    // The first line must open a job; a file starting otherwise yields no jobs even though a valid
    // job follows.
    QTest::newRow("first line not a job line") << QByteArray("x\n*A\ny\n;") << QList<LocalJob> {};
    QTest::newRow("98 bytes and the line feed: one read") << QByteArray(
        "*A\n" + a98 + "\n;") << QList<LocalJob> { { "A", { QString::fromLatin1(a98) } } };
    // The line feed comes alone in the next read and is taken with its line.
    QTest::newRow("99 bytes and the line feed: the line whole") << QByteArray(
        "*A\n" + a99 + "\n;") << QList<LocalJob> { { "A", { QString::fromLatin1(a99) } } };
    // The lone line feed after the 99 bytes is absorbed into that line, while the next line feed
    // still makes an empty stack line.
    QTest::newRow("99 bytes, the line feed, then an empty line") << QByteArray(
        "*A\n" + a99 + "\n\n;") << QList<LocalJob> { { "A", { QString::fromLatin1(a99), "" } } };
    QTest::newRow("a job line of 99 bytes and the line feed") << QByteArray(
        "*" + a98 + "\nx\n;") << QList<LocalJob> { { QString::fromLatin1(a98), { "x" } } };
    // Trace: the 99 a's fill one piece with no line feed, so "tail" and its line feed arrive as a
    // second piece and become a separate stack line.
    QTest::newRow("a long stack line comes in pieces")
        << QByteArray("*A\n" + a99 + "tail\n;")
        << QList<LocalJob> { { "A", { QString::fromLatin1(a99), "tail" } } };
    // Trace: "*" plus 98 a's is the first 99-byte piece and gives the name; the leftover "a", "bc"
    // and line feed form "abc", read as a stack under it.
    QTest::newRow("a long job line: the rest is a stack line") << QByteArray(
        "*" + a99 + "bc\n;") << QList<LocalJob> { { QString::fromLatin1(a98), { "abc" } } };
    // The second piece begins with a star, so it opens job B instead of becoming a stack of A.
    QTest::newRow("a long line's piece may start a job")
        << QByteArray("*A\n" + a99 + "*B\nx\n;")
        << QList<LocalJob> { { "A", { QString::fromLatin1(a99) } }, { "B", { "x" } } };
    // Bytes 0xE9 and 0xFC map straight to the code points é and ü, as Latin-1 does.
    QTest::newRow("Latin-1 bytes")
        << QByteArray("*J\xe9\nst\xfc\n;")
        << QList<LocalJob> { { QStringLiteral("Jé"), { QStringLiteral("stü") } } };
}

// read takes this QBuffer here, a QFile in writeThenReadGivesTheJobsBack and a plain QByteArray in
// edits.
void TestLocalJobsFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<LocalJob>, jobs);
    QBuffer in(&bytes);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(LocalJobsFile::read(in), jobs);
}

// Rows give jobs, the stack files present and the result: stacks without a file go, a job left
// with none goes, and a repeat within a job keeps only its first place.
void TestLocalJobsFile::keepListed_data()
{
    QTest::addColumn<QList<LocalJob>>("jobs");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<LocalJob>>("kept");

    QTest::newRow("only the stack whose file exists")
        << QList<LocalJob> { { "A", { "s1", "s2" } } } << QStringList { "s1" }
        << QList<LocalJob> { { "A", { "s1" } } };
    QTest::newRow("a job without any file goes")
        << QList<LocalJob> { { "A", { "s1" } }, { "B", { "gone" } }, { "C", { "s2" } } }
        << QStringList { "s1", "s2" } << QList<LocalJob> { { "A", { "s1" } }, { "C", { "s2" } } };
    QTest::newRow("names match case-sensitively")
        << QList<LocalJob> { { "A", { "Stack", "stack" } } } << QStringList { "stack" }
        << QList<LocalJob> { { "A", { "stack" } } };
    // The carriage return kept by read makes "s1\r" differ from "s1", so such an entry is dropped.
    QTest::newRow("a carriage return matches no file")
        << QList<LocalJob> { { "A\r", { "s1\r" } } } << QStringList { "s1" } << QList<LocalJob> {};
    // Names carrying a folder part are treated as absent even when their last part is an existing
    // file.
    QTest::newRow("a name that is a path matches no file")
        << QList<LocalJob> { { "A", { "../s1", "sub/s1" } } } << QStringList { "s1" }
        << QList<LocalJob> {};
    QTest::newRow("a stack listed twice in its job shows once")
        << QList<LocalJob> { { "A", { "s1", "s2", "s1" } } } << QStringList { "s1", "s2" }
        << QList<LocalJob> { { "A", { "s1", "s2" } } };
}

// Each row applies one edit for one job and its stacks to the formatted jobs and gives the jobs
// expected after; an unchanged result means no bytes at all.
void TestLocalJobsFile::edits_data()
{
    QTest::addColumn<QList<LocalJob>>("jobs");
    // "file" (a download), "add" (stacks found stored) or "list" (the local
    // list written: job holding stacks)
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QStringList>("stacks");
    QTest::addColumn<QList<LocalJob>>("edited");

    // ab is the start for most rows: A holds x, and B holds y and z.
    const QList<LocalJob> ab { { "A", { "x" } }, { "B", { "y", "z" } } };
    // B lands between A and C, so a new job is inserted in name order rather than appended.
    QTest::newRow("download: a new job goes in its place")
        << QList<LocalJob> { { "A", { "x" } }, { "C", { "z" } } } << "file"
        << "B" << QStringList { "w" }
        << QList<LocalJob> { { "A", { "x" } }, { "B", { "w" } }, { "C", { "z" } } };
    QTest::newRow("download: a new job last in order goes at the end")
        << ab << "file"
        << "C" << QStringList { "w" } << (ab + QList<LocalJob> { { "C", { "w" } } });
    // w sorts before x, so it goes first within A.
    QTest::newRow("download: under its job, in its place")
        << ab << "file"
        << "A" << QStringList { "w" }
        << QList<LocalJob> { { "A", { "w", "x" } }, { "B", { "y", "z" } } };
    // By character code, 'Y' (89) and 'Z' (90) come before 'x' (120); collation instead gives x,
    // Y, Z.
    QTest::newRow("download: placed by collation, not by character codes")
        << QList<LocalJob> { { "A", { "x", "Z" } } } << "file"
        << "A" << QStringList { "Y" } << QList<LocalJob> { { "A", { "x", "Y", "Z" } } };
    // Repeats of the filed stack collapse to one, and it keeps the place of its first copy after x
    // instead of being re-sorted.
    QTest::newRow("download again: once under its job")
        << QList<LocalJob> { { "A", { "x", "w", "w" } } } << "file"
        << "A" << QStringList { "w" } << QList<LocalJob> { { "A", { "x", "w" } } };
    // w leaves A; A is then empty and removed, and B gets w sorted before y.
    QTest::newRow("download for another job: moved, the emptied job goes")
        << QList<LocalJob> { { "A", { "w" } }, { "B", { "y" } } } << "file"
        << "B" << QStringList { "w" } << QList<LocalJob> { { "B", { "w", "y" } } };
    // With two jobs named A, only the first one receives the stack.
    QTest::newRow("download: the first job of the name takes it")
        << QList<LocalJob> { { "A", { "x" } }, { "A", { "y" } } } << "file"
        << "A" << QStringList { "w" }
        << QList<LocalJob> { { "A", { "w", "x" } }, { "A", { "y" } } };
    // Only a job the edit itself emptied is removed; A had no stacks beforehand and is kept.
    QTest::newRow("download: a job that was empty before stays")
        << QList<LocalJob> { { "A", {} }, { "B", { "y" } } } << "file"
        << "B" << QStringList { "w" } << QList<LocalJob> { { "A", {} }, { "B", { "w", "y" } } };
    // Of w, x, v, w only v and w are new, since x is already under A; they join B once each and in
    // sorted order.
    QTest::newRow("found stored: the unlisted ones added")
        << ab << "add"
        << "B" << QStringList { "w", "x", "v", "w" }
        << QList<LocalJob> { { "A", { "x" } }, { "B", { "v", "w", "y", "z" } } };
    QTest::newRow("found stored: a new job for them")
        << ab << "add"
        << "C" << QStringList { "w" } << (ab + QList<LocalJob> { { "C", { "w" } } });
    // Both stacks are already listed under some job, so the jobs are unchanged and edited returns
    // a null array.
    QTest::newRow("found stored: all listed, nothing changes")
        << ab << "add"
        << "C" << QStringList { "z", "x" } << ab;
    // y stays under B even though the list shows only z, and A is untouched.
    QTest::newRow("list: what it does not show stays") << ab << "list"
                                                       << "B" << QStringList { "z" } << ab;
    // x moves from A to B, and A, now empty, is removed.
    QTest::newRow("list: a stack it shows under another job is moved there")
        << ab << "list"
        << "B" << QStringList { "x", "z" } << QList<LocalJob> { { "B", { "x", "y", "z" } } };
    QTest::newRow("list: a stack the file lacks is added")
        << ab << "list"
        << "A" << QStringList { "v", "x" }
        << QList<LocalJob> { { "A", { "v", "x" } }, { "B", { "y", "z" } } };
}

// The edited bytes must both read as the expected jobs and equal what format writes for them.
void TestLocalJobsFile::edits()
{
    QFETCH(QList<LocalJob>, jobs);
    QFETCH(QString, edit);
    QFETCH(QString, job);
    QFETCH(QStringList, stacks);
    QFETCH(QList<LocalJob>, edited);

    // Rows marked "file" and "list" both use Placing::Filed; only "add" rows choose
    // AddedIfUnlisted.
    const LocalJobsEdit::Placing placing = edit == QLatin1String("add")
        ? LocalJobsEdit::Placing::AddedIfUnlisted
        : LocalJobsEdit::Placing::Filed;
    // The second argument holds one placing together with a single job and its stacks.
    const QByteArray bytes
        = LocalJobsEdit::edited(LocalJobsFile::format(jobs), { placing, { { job, stacks } } });
    // An edit that changes nothing writes nothing.
    QCOMPARE(bytes.isNull(), edited == jobs);
    if (!bytes.isNull()) {
        QCOMPARE(LocalJobsFile::read(bytes), edited);
        QCOMPARE(bytes, LocalJobsFile::format(edited));
    }
}

void TestLocalJobsFile::keepListed()
{
    QFETCH(QList<LocalJob>, jobs);
    QFETCH(QStringList, files);
    QFETCH(QList<LocalJob>, kept);
    QCOMPARE(LocalJobsFile::keepListed(jobs, files), kept);
}

// Every line ends in one line feed except the end line, which is written last with nothing after
// it.
void TestLocalJobsFile::format_data()
{
    QTest::addColumn<QList<LocalJob>>("jobs");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("jobs A (x, y) and B (z)") << QList<LocalJob> { { "A", { "x", "y" } },
        { "B", { "z" } } } << QByteArray("*A\nx\ny\n*B\nz\n;");
    QTest::newRow("no jobs: the end line alone") << QList<LocalJob> {} << QByteArray(";");
    // é is written as 0xE9 and µ as 0xB5, one byte each.
    QTest::newRow("Latin-1, one byte a character")
        << QList<LocalJob> { { QStringLiteral("Jé"), { QStringLiteral("R1 2 µ") } } }
        << QByteArray("*J\xe9\nR1 2 \xb5\n;");
}

void TestLocalJobsFile::format()
{
    QFETCH(QList<LocalJob>, jobs);
    QFETCH(QByteArray, bytes);
    QCOMPARE(LocalJobsFile::format(jobs), bytes);
}

// A real file in a temporary folder checks that write and read agree on disk, not only in memory.
void TestLocalJobsFile::writeThenReadGivesTheJobsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".localjobs");
    const QList<LocalJob> jobs { { "Case 12", { "R1 100 200", "R1 300 400" } },
        { "Job", { "R2 1 2" } } };
    QVERIFY(LocalJobsFile::write(path, jobs));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(LocalJobsFile::read(file), jobs);
}

// valid is what StackName::isValid should say, and also whether the name survives a
// format-then-read round trip.
void TestLocalJobsFile::writtenStackNamesReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");

    const QString line(99, QLatin1Char('s'));
    QTest::newRow("stack line") << "R1 100 200" << true;
    QTest::newRow("98 characters") << QString(98, QLatin1Char('s')) << true;
    QTest::newRow("semicolon and star inside") << "R1;2 3*4" << true;
    QTest::newRow("Latin-1 and a carriage return") << QStringLiteral("R\u00e9 1 2\r") << true;
    // 99 characters plus the line feed span two pieces, yet read keeps the line whole, as in
    // read_data.
    QTest::newRow("99 characters: as long as a line holds") << line << true;
    // At 100 characters the last byte arrives as its own piece and becomes an extra stack line.
    QTest::newRow("100 characters") << line + QStringLiteral("s") << false;
    QTest::newRow("begins with a semicolon: the end line") << ";X 1 2" << false;
    QTest::newRow("begins with a star: a job line") << "*X 1 2" << false;
    QTest::newRow("a line feed inside") << "X 1\n;2" << false;
    // The piece after the 99 characters starts with a semicolon and would end the file early,
    // losing R2 1 1 and job B.
    QTest::newRow("longer than a line, a semicolon where it is cut") << line + ";X" << false;
    QTest::newRow("longer than a line, a star where it is cut") << line + "*X" << false;
}

// The rule takes exactly the names that keep the file whole: a name it takes
// reads back in place with the jobs around it, one it refuses would not.
void TestLocalJobsFile::writtenStackNamesReadBack()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);

    QCOMPARE(StackName::isValid(name), valid);
    // The name sits between two other stacks and a job follows, so any split, early end or new job
    // shows up as a mismatch.
    const QList<LocalJob> jobs { { "A", { "R0 1 1", name, "R2 1 1" } }, { "B", { "R3 1 1" } } };
    QByteArray bytes = LocalJobsFile::format(jobs);
    QBuffer in(&bytes);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QList<LocalJob> read = LocalJobsFile::read(in);
    // The round trip must fail exactly where isValid refuses, so the rule is neither looser nor
    // stricter than the reader.
    QCOMPARE(read == jobs, valid);
}

// readBack is what read must return: every name longer than 98 characters comes back as its first
// 98.
void TestLocalJobsFile::longJobNamesKeepTheJobsAfterThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("readBack");

    const QString longest(98, QLatin1Char('j'));
    QTest::newRow("98 characters: as long as a job line holds") << longest << longest;
    QTest::newRow("99 characters") << longest + QStringLiteral("k") << longest;
    QTest::newRow("100 characters") << longest + QStringLiteral("kk") << longest;
    QTest::newRow("a semicolon where the line would be cut") << longest + ";tail" << longest;
    QTest::newRow("a star where the line would be cut") << longest + "*tail" << longest;
    // The cut-off "R1 2 3" must not appear as an extra stack of the first job.
    QTest::newRow("a stack name where the line would be cut") << longest + "R1 2 3" << longest;
}

// Job names come from the server's job list: a name too long for one job line
// is cut there, so no piece of it becomes a line of its own.
void TestLocalJobsFile::longJobNamesKeepTheJobsAfterThem()
{
    QFETCH(QString, name);
    QFETCH(QString, readBack);

    const QList<LocalJob> jobs { { name, { "R1 2 3" } }, { "Z later", { "R9 1 1" } } };
    // format must cut the name itself, since read alone would turn the rest of a long job line
    // into a stack line, as read_data shows.
    QByteArray bytes = LocalJobsFile::format(jobs);
    QBuffer in(&bytes);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QList<LocalJob> expected { { readBack, { "R1 2 3" } }, { "Z later", { "R9 1 1" } } };
    QCOMPARE(LocalJobsFile::read(in), expected);
}

void TestLocalJobsFile::writeReplacesTheWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".localjobs");
    // The old content is longer than the new, so any bytes left past the new end would show in the
    // comparison below.
    QVERIFY(
        TestFiles::writeFile(path, "*Old job with a long name\nold stack one\nold stack two\n;"));
    QVERIFY(LocalJobsFile::write(path, { { "N", { "s" } } }));
    QCOMPARE(TestFiles::readFile(path), QByteArray("*N\ns\n;"));
    // Only .localjobs may remain in the folder, with no other file left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { ".localjobs" });
}

void TestLocalJobsFile::writeCutShortKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".localjobs");
    const QByteArray old("*Old\nstack\n;");
    QVERIFY(TestFiles::writeFile(path, old));
    // 100 lines of at least seven bytes each, "R1 0 0" plus its line feed, make far more than 64
    // bytes.
    QList<LocalJob> many { { "Job", {} } };
    for (int i = 0; i < 100; ++i)
        many.first().stacks.append(QStringLiteral("R1 %1 %2").arg(i).arg(i * 7));
    {
        // The inner braces end this object's lifetime before the checks below, so they run without
        // the limit.
        FileSizeLimit full(64);
        QVERIFY(!LocalJobsFile::write(path, many));
    }
    // The failed write must leave the earlier bytes exactly as they were and add no other file.
    QCOMPARE(TestFiles::readFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { ".localjobs" });
}

void TestLocalJobsFile::writeIntoMissingFolderFails()
{
    QTemporaryDir dir;
    // The folder is never created, so write must report failure and leave no file behind.
    const QString path = dir.filePath("missing/.localjobs");
    QVERIFY(!LocalJobsFile::write(path, { { "A", { "x" } } }));
    QVERIFY(!QFile::exists(path));
}

void TestLocalJobsFile::locationIsStoredWithoutLineBreak()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".veloriaprefs");
    // The location is stored as bare bytes with no trailing line feed, and it reads back the same.
    QVERIFY(StacksLocation::write(path, QStringLiteral("/data/stacks location")));
    QCOMPARE(TestFiles::readFile(path), QByteArray("/data/stacks location"));
    QCOMPARE(StacksLocation::read(path), QStringLiteral("/data/stacks location"));
}

void TestLocalJobsFile::shorterLocationReplacesLongerOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".veloriaprefs");
    QVERIFY(StacksLocation::write(path, QStringLiteral("/a/much/longer/location/path")));
    // The second write must truncate; leftover bytes of the longer path would show after "/short".
    QVERIFY(StacksLocation::write(path, QStringLiteral("/short")));
    QCOMPARE(TestFiles::readFile(path), QByteArray("/short"));
}

void TestLocalJobsFile::locationIsTheFirstLineUnchanged_data()
{
    // Rows give the location file's bytes and what read returns: the first line with its line
    // feed, at most 999 bytes.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("location");

    QTest::newRow("blanks are kept") << QByteArray(" /x y ") << QStringLiteral(" /x y ");
    QTest::newRow("the line feed stays, later lines are not read")
        << QByteArray("/first\n/second") << QStringLiteral("/first\n");
    // A single 1200-byte line comes back as its first 999 bytes.
    QTest::newRow("at most 999 bytes") << QByteArray(1200, 'p') << QString(999, QLatin1Char('p'));
    QTest::newRow("Latin-1") << QByteArray("/home/j\xfcrgen") << QStringLiteral("/home/jürgen");
    // An empty file gives an empty string, as a missing file does below.
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestLocalJobsFile::locationIsTheFirstLineUnchanged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, location);
    QTemporaryDir dir;
    const QString path = dir.filePath(".veloriaprefs");
    QVERIFY(TestFiles::writeFile(path, bytes));
    QCOMPARE(StacksLocation::read(path), location);
}

void TestLocalJobsFile::missingLocationFileReadsEmpty()
{
    QTemporaryDir dir;
    QVERIFY(StacksLocation::read(dir.filePath(".veloriaprefs")).isEmpty());
}

void TestLocalJobsFile::locationWriteCutShortKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".veloriaprefs");
    QVERIFY(TestFiles::writeFile(path, "/old/location"));
    {
        FileSizeLimit full(64);
        // 300 bytes exceed the 64-byte limit, so the write must fail and leave "/old/location"
        // unchanged.
        QVERIFY(!StacksLocation::write(path, QString(300, QLatin1Char('n'))));
    }
    QCOMPARE(TestFiles::readFile(path), QByteArray("/old/location"));
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, so no window system is needed.
QTEST_GUILESS_MAIN(TestLocalJobsFile)
#include "tst_localjobsfile.moc"
