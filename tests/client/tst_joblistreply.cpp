// Reading the job list reply: the two line layouts, dates, cuts, and where
// the list ends.

#include "joblistreply.h"

#include <QTest>

// Qt data-driven tests check four things: how JobListLine::parse splits one reply line into slide,
// name, date, time and key in each list mode; how monthNumber turns a month word into two digits;
// where parseJobListReply stops reading; and which texts rowTexts gives for one table row. Each
// _data slot fills a table. The slot of the same name without the suffix then runs once per row of
// that table. QTEST compares a value with the column of the given name.
class TestJobListReply : public QObject {
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void monthNames_data();
    void monthNames();
    void listEnds_data();
    void listEnds();
    void rowTextsCutTheStrain();
};

// In mode "1" the words are split on any run of white space. The first word is the slide and the
// second is the name, cut to 10 characters. The third word is skipped, and then come month, day,
// time, year and key. The date is the month number, the day padded to two digits and the last two
// characters of the year, joined by dots. For example, "Mar 7 ... 2005" gives "03", "07" and "05",
// so "03.07.05".
void TestJobListReply::line_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("key");

    QTest::newRow("job line") << "1"
                              << "R1024A J-0001 x Mar 7 10:00 2005 k17"
                              << "R1024A"
                              << "J-0001"
                              << "03.07.05"
                              << "10:00"
                              << "k17";
    QTest::newRow("job word of 14 characters keeps 10") << "1"
                                                        << "R1 ABCDEFGHIJKLMN x Sep 7 9:15 2005 4"
                                                        << "R1"
                                                        << "ABCDEFGHIJ"
                                                        << "09.07.05"
                                                        << "9:15"
                                                        << "4";
    // A month word that monthNumber does not know passes through unchanged, so "sep" stays as
    // written in the date.
    QTest::newRow("month in lower case stays") << "1"
                                               << "R1 J1 x sep 7 10:00 2005 k"
                                               << "R1"
                                               << "J1"
                                               << "sep.07.05"
                                               << "10:00"
                                               << "k";
    // "24" needs no padding, and a year word of one character stays whole, so the date is
    // "12.24.5".
    QTest::newRow("two-digit day and short year stay") << "1"
                                                       << "R1 J1 x Dec 24 23:59 5 k"
                                                       << "R1"
                                                       << "J1"
                                                       << "12.24.5"
                                                       << "23:59"
                                                       << "k";
    QTest::newRow("words after the key are ignored") << "1"
                                                     << "R1 J1 x Jan 1 0:00 1999 k extra words"
                                                     << "R1"
                                                     << "J1"
                                                     << "01.01.99"
                                                     << "0:00"
                                                     << "k";
    // Tabs, double blanks and a trailing carriage return all count as separators, so no field
    // picks up white space.
    QTest::newRow("tabs and runs of blanks") << "1"
                                             << "\t R1\t\tJ1  x Feb 2 1:00 2010  k \r"
                                             << "R1"
                                             << "J1"
                                             << "02.02.10"
                                             << "1:00"
                                             << "k";
    // Missing fields come out empty, but the date keeps its two dots, so a line without date words
    // gives "..".
    QTest::newRow("short job line") << "1"
                                    << "R1 J1"
                                    << "R1"
                                    << "J1"
                                    << ".."
                                    << ""
                                    << "";
    QTest::newRow("blanks only") << "1"
                                 << "   "
                                 << ""
                                 << ""
                                 << ".."
                                 << ""
                                 << "";
    // A lone carriage return is white space like a blank, so it yields the same empty fields as a
    // line of blanks.
    QTest::newRow("carriage return only") << "1"
                                          << "\r"
                                          << ""
                                          << ""
                                          << ".."
                                          << ""
                                          << "";

    // In mode "2" the first word is both slide and name, and the second word is skipped. Then
    // month, day, time, year and key follow as in mode 1, and the trailing word is ignored.
    QTest::newRow("library line") << "2"
                                  << "C1024 y Mar 7 10:00 2005 k2 x"
                                  << "C1024"
                                  << "C1024"
                                  << "03.07.05"
                                  << "10:00"
                                  << "k2";
    // Unlike the name in mode 1, the library name is kept whole however long it is.
    QTest::newRow("library case is never cut") << "2"
                                               << "CASE-NAME-OF-24-LETTERS y Oct 31 8:00 2004 7"
                                               << "CASE-NAME-OF-24-LETTERS"
                                               << "CASE-NAME-OF-24-LETTERS"
                                               << "10.31.04"
                                               << "8:00"
                                               << "7";
    // Only the month is present: "Apr" becomes "04", while the empty day is not padded and the
    // empty year stays empty, giving "04..".
    QTest::newRow("short library line") << "2"
                                        << "C1 y Apr"
                                        << "C1"
                                        << "C1"
                                        << "04.."
                                        << ""
                                        << "";
}

void TestJobListReply::line()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);

    // The mode goes in as text, "1" for job lines and "2" for library lines, as in the rows above.
    const JobListLine line = JobListLine::parse(text, mode);
    QTEST(line.slide, "slide");
    QTEST(line.name, "name");
    QTEST(line.date, "date");
    QTEST(line.time, "time");
    QTEST(line.key, "key");
}

// Only the twelve three-letter names with a leading capital map to "01" through "12". Any other
// word, including the empty one, comes back unchanged.
void TestJobListReply::monthNames_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("number");

    const char *const names[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const char *const numbers[]
        = { "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12" };
    for (int m = 0; m < 12; ++m)
        QTest::newRow(names[m]) << names[m] << numbers[m];
    QTest::newRow("upper case") << "JAN"
                                << "JAN";
    QTest::newRow("longer name") << "June"
                                 << "June";
    QTest::newRow("a number") << "3"
                              << "3";
    QTest::newRow("empty") << ""
                           << "";
}

void TestJobListReply::monthNames()
{
    QFETCH(QString, month);
    QTEST(monthNumber(month), "number");
}

// Each line that parseJobListReply keeps is seen through its slide. The first empty line ends the
// list. Lines of blanks, or of a lone carriage return, do not end it and give a row with an empty
// slide. A final line end adds no line, and a last line without one is still read.
void TestJobListReply::listEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("slides");

    QTest::newRow("empty reply") << "" << QStringList();
    QTest::newRow("one line with its line end") << "R1 J1\n" << QStringList { "R1" };
    QTest::newRow("last line without line end") << "R1 J1\nR2 J2" << QStringList { "R1", "R2" };
    QTest::newRow("no line end at all") << "R1 J1" << QStringList { "R1" };
    QTest::newRow("second line empty") << "R1 J1\n\nR3 J3\n" << QStringList { "R1" };
    // An empty first line ends the list at once, so the lines after it are never read.
    QTest::newRow("first line empty") << "\nR2 J2\n" << QStringList();
    QTest::newRow("blank line does not end the list") << "R1 J1\n  \nR3 J3\n"
                                                      << QStringList { "R1", "", "R3" };
    // With carriage return and line feed, the middle line holds only "\r". That makes it blank
    // rather than empty, so the list goes on past it.
    QTest::newRow("carriage returns and line feeds") << "R1 J1\r\n\r\nR3 J3\r\n"
                                                     << QStringList { "R1", "", "R3" };
}

void TestJobListReply::listEnds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, slides);

    QStringList read;
    for (const JobListLine &line : parseJobListReply(text, QStringLiteral("1")))
        read << line.slide;
    QCOMPARE(read, slides);
}

// rowTexts gives eight texts: the parsed name, the first argument cut to 12 characters, the second
// and third arguments as given, then date, time, key and a final empty text. Here 20 letters cut
// to 12 give "ABCDEFGHIJKL".
void TestJobListReply::rowTextsCutTheStrain()
{
    const JobListLine line
        = JobListLine::parse(QStringLiteral("R1 J1 x Mar 7 10:00 2005 k9"), QStringLiteral("1"));
    QCOMPARE(line.rowTexts(
                 QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("F"), QStringLiteral("70")),
        QStringList({ "J1", "ABCDEFGHIJKL", "F", "70", "03.07.05", "10:00", "k9", "" }));
}

// The tests use no widgets, so QTEST_GUILESS_MAIN runs them under a core application.
QTEST_GUILESS_MAIN(TestJobListReply)
#include "tst_joblistreply.moc"
