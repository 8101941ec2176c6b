// The readers of the replies to a job or case selection, and the stack line
// as requests and previews use it.

#include "stackline.h"
#include "stacklistreply.h"

#include <QRegularExpression>
#include <QTest>

// Data-driven Qt tests for the readers of job and case selection replies: StackListReply::parse
// splits a reply into its slide and stack lines, while slideOfReply, scopeFromReply and
// stackSizeFromReply each read one value from a reply text. StackLine splits one listed line into
// words and a stage position. Each `_data` slot fills a table of named rows, and its partner slot
// fetches one row and compares the reader's result with it. The parsing checks also treat any
// warning they did not announce as a failure. The metatype declaration lets std::optional<int>
// serve as a column type in the stack size rows.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The warning for a first word of \a length characters, too long for a
// slide; none is expected for 0.
void expectSlideRefused(int length)
{
    // A length of 0 announces nothing, so rows with refusedWord 0 fail on a slide warning. The
    // message must be announced before the reader runs, because ignoreMessage only covers warnings
    // that come after it.
    if (length > 0)
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral(
                "Slide refused, its name is longer than any stack name: %1 characters")
                           .arg(length)));
}

} // namespace

class TestStackListReply : public QObject {
    Q_OBJECT

private slots:
    void stackList_data();
    void stackList();
    void slide_data();
    void slide();
    void scope_data();
    void scope();
    void stackSize_data();
    void stackSize();
    void stackLineWords_data();
    void stackLineWords();
    void stackLinePosition_data();
    void stackLinePosition();
};

// refused counts the lines dropped for length, and refusedWord is the length of a first word
// refused as a slide, or 0 when the slide is kept.
void TestStackListReply::stackList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("refused");
    QTest::addColumn<int>("refusedWord");

    QTest::newRow("ends with a line end")
        << "R7 100 200\nR7 300 400\n"
        << "R7" << QStringList { "R7 100 200", "R7 300 400" } << 0 << 0;
    QTest::newRow("no line end") << "R7 100 200\nR7 300 400"
                                 << "R7" << QStringList { "R7 100 200", "R7 300 400" } << 0 << 0;
    // The list stops at the first empty line, so a stack listed after it is lost.
    QTest::newRow("empty second line ends the list")
        << "R7 100 200\n\nR7 300 400\n"
        << "R7" << QStringList { "R7 100 200" } << 0 << 0;
    QTest::newRow("empty reply") << ""
                                 << "" << QStringList {} << 0 << 0;
    QTest::newRow("line end alone") << "\n"
                                    << "" << QStringList {} << 0 << 0;
    // A line of blanks is not empty, so it neither ends the list nor is trimmed.
    QTest::newRow("a line of blanks is listed")
        << "R7 1 2\n   \nR7 3 4"
        << "R7" << QStringList { "R7 1 2", "   ", "R7 3 4" } << 0 << 0;
    // The slide ends only at a space, so the tab keeps "1" in it. Lines keep their carriage return
    // and leading space.
    QTest::newRow("lines kept as listed")
        << "R7\t1  2\r\n R8 3 4\n"
        << "R7\t1" << QStringList { "R7\t1  2\r", " R8 3 4" } << 0 << 0;
    // A leading space makes the first word empty, yet the line itself is still listed.
    QTest::newRow("leading space: empty slide") << " R7 1 2"
                                                << "" << QStringList { " R7 1 2" } << 0 << 0;
    QTest::newRow("an error page is read like a list")
        << "<html>Not found</html>\n"
        << "<html>Not" << QStringList { "<html>Not found</html>" } << 0 << 0;

    // Lines longer than a stack name may be are refused, the others kept in
    // order. A stack line as long as asked: the slide, a position and padding.
    const auto lineOf = [](qsizetype length) {
        // The line is padded with '0' to exactly the asked length, so lineOf(99) is "R7 1 "
        // followed by 94 zeros.
        return QStringLiteral("R7 1 ").leftJustified(length, QLatin1Char('0'));
    };
    const QString longest = lineOf(99);
    const QString huge = lineOf(10 * 1000 * 1000);

    // 99 characters is the longest line kept; the 100-character row below is the first one
    // refused.
    QTest::newRow("99 characters kept")
        << "R7 1 2\n" + longest + "\nR7 3 4"
        << "R7" << QStringList { "R7 1 2", longest, "R7 3 4" } << 0 << 0;
    QTest::newRow("100 characters refused") << "R7 1 2\n" + lineOf(100) + "\nR7 3 4\n"
                                            << "R7" << QStringList { "R7 1 2", "R7 3 4" } << 1 << 0;
    QTest::newRow("white space counts") << "R7 1 2\n" + longest + "\r\nR7 3 4\n"
                                        << "R7" << QStringList { "R7 1 2", "R7 3 4" } << 1 << 0;
    QTest::newRow("10 MB line refused") << "R7 1 2\n" + huge + "\nR7 3 4\n"
                                        << "R7" << QStringList { "R7 1 2", "R7 3 4" } << 1 << 0;
    // A last line without a line end is measured like the others and refused.
    QTest::newRow("10 MB last line without line end")
        << "R7 1 2\n" + huge << "R7" << QStringList { "R7 1 2" } << 1 << 0;
    QTest::newRow("10 MB first line") << huge + "\nR7 3 4\n"
                                      << "R7" << QStringList { "R7 3 4" } << 1 << 0;
    QTest::newRow("only long lines")
        << lineOf(100) + "\n" + huge + "\n" + lineOf(200) << "R7" << QStringList {} << 3 << 0;
    // Lines after the empty line are never read, so their length refuses nothing and the count
    // stays 0.
    QTest::newRow("long line after the end of the list not counted")
        << "R7 1 2\n\n" + huge << "R7" << QStringList { "R7 1 2" } << 0 << 0;
    // A first line of one word: the slide refused with it, the stacks kept.
    QTest::newRow("10 MB first word")
        << "R" + QString(10 * 1000 * 1000, QLatin1Char('7')) + "\nR7 3 4\n"
        << "" << QStringList { "R7 3 4" } << 1 << 10 * 1000 * 1000 + 1;
}

void TestStackListReply::stackList()
{
    QFETCH(QString, text);
    QFETCH(QString, slide);
    QFETCH(QStringList, lines);
    QFETCH(int, refused);
    QFETCH(int, refusedWord);

    // One warning for the whole reply, naming how many lines went; none
    // when every line is kept. A refused slide has a warning of its own.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    if (refused > 0)
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("Stack lines refused, longer than any stack name: %1")
                           .arg(refused)));
    expectSlideRefused(refusedWord);
    // Parsing comes after the expectations so that the warnings it emits are matched against them.
    const StackListReply reply = StackListReply::parse(text);
    QCOMPARE(reply.slide, slide);
    QCOMPARE(reply.lines, lines);
    QCOMPARE(reply.refusedLines, refused);
}

// The slide is the first word, ending at a space, at a line end, or at a carriage return directly
// followed by a line end. A tab or a lone carriage return stays in the word.
void TestStackListReply::slide_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("slide");
    QTest::addColumn<int>("refusedWord");

    QTest::newRow("ends at a space") << "R7 1 2\nR8 3 4"
                                     << "R7" << 0;
    QTest::newRow("ends at a line end") << "R7\nR8 3 4"
                                        << "R7" << 0;
    QTest::newRow("ends at a carriage return and line end") << "R7\r\nR8 3 4"
                                                            << "R7" << 0;
    QTest::newRow("ends with the reply") << "R7"
                                         << "R7" << 0;
    QTest::newRow("a carriage return alone stays") << "R7\r 1 2"
                                                   << "R7\r" << 0;
    QTest::newRow("a tab is no space") << "R7\t1 2"
                                       << "R7\t1" << 0;
    QTest::newRow("empty first line") << "\nR7 1 2"
                                      << "" << 0;
    QTest::newRow("empty reply") << ""
                                 << "" << 0;

    // The longest slide name is as long as the longest stack line.
    const QString longest(99, QLatin1Char('7'));
    const QString tooLong = longest + "7";
    QTest::newRow("99 characters, then a space") << longest + " 1 2" << longest << 0;
    QTest::newRow("99 characters, then a line end") << longest + "\nR7 1 2" << longest << 0;
    QTest::newRow("99 characters, then \\r\\n") << longest + "\r\nR7 1 2" << longest << 0;
    QTest::newRow("99 characters, the whole reply") << longest << longest << 0;
    QTest::newRow("100 characters, then a space") << tooLong + " 1 2"
                                                  << "" << 100;
    QTest::newRow("100 characters, then a line end") << tooLong + "\nR7 1 2"
                                                     << "" << 100;
    QTest::newRow("100 characters, then \\r\\n") << tooLong + "\r\nR7 1 2"
                                                 << "" << 100;
    QTest::newRow("100 characters, the whole reply") << tooLong << "" << 100;
    // The refused word's length is reported even for ten million characters, and the slide stays
    // empty.
    QTest::newRow("10 MB, then a line end")
        << QString(10 * 1000 * 1000, QLatin1Char('7')) + "\nR7 1 2"
        << "" << 10 * 1000 * 1000;
}

void TestStackListReply::slide()
{
    QFETCH(QString, text);
    QFETCH(QString, slide);
    QFETCH(int, refusedWord);

    // A word too long to name a slide gives one warning with its length;
    // any other word none.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    expectSlideRefused(refusedWord);
    QCOMPARE(slideOfReply(text), slide);
}

// scopeFromReply drops only the last character, so "abc\r\n" loses the line end but keeps the
// carriage return. A single character leaves an empty scope.
void TestStackListReply::scope_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("scope");

    QTest::newRow("three letters and a line end") << "abc\n"
                                                  << "abc";
    QTest::newRow("last character dropped whatever it is") << "abcd"
                                                           << "abc";
    QTest::newRow("one character") << "x"
                                   << "";
    QTest::newRow("empty reply") << ""
                                 << "";
    QTest::newRow("carriage return stays") << "abc\r\n"
                                           << "abc\r";
}

void TestStackListReply::scope()
{
    QFETCH(QString, text);
    QFETCH(QString, scope);
    QCOMPARE(scopeFromReply(text), scope);
}

// Only the first line is read, as a signed base-10 integer. Anything else there, or an empty first
// line, gives no size, even when a number follows on the next line.
void TestStackListReply::stackSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("size");

    const std::optional<int> none;
    QTest::newRow("number and line end") << "40\n" << std::optional<int>(40);
    QTest::newRow("lines after the first ignored") << "40\nabc\n7\n" << std::optional<int>(40);
    QTest::newRow("no line end") << "12" << std::optional<int>(12);
    QTest::newRow("negative") << "-3\n" << std::optional<int>(-3);
    QTest::newRow("letters") << "abc\n40\n" << none;
    QTest::newRow("decimal point") << "4.5\n" << none;
    QTest::newRow("hexadecimal is not decimal") << "0x10\n" << none;
    QTest::newRow("empty first line") << "\n40\n" << none;
    QTest::newRow("empty reply") << "" << none;
    // 99999999999 is above the int maximum of 2147483647, so it gives no size rather than a
    // wrapped number.
    QTest::newRow("beyond int") << "99999999999\n" << none;
}

void TestStackListReply::stackSize()
{
    QFETCH(QString, text);
    QFETCH(std::optional<int>, size);
    QCOMPARE(stackSizeFromReply(text), size);
}

// text is the line's words joined by single spaces, with runs of blanks, tabs and the carriage
// return dropped. A word past the last one, or at a negative index, reads as empty.
void TestStackListReply::stackLineWords_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("w0");
    QTest::addColumn<QString>("w1");
    QTest::addColumn<QString>("w2");

    QTest::newRow("plain") << "R7 100 200"
                           << "R7 100 200"
                           << "R7"
                           << "100"
                           << "200";
    QTest::newRow("tabs, runs and a carriage return") << " R7\t100   200\r"
                                                      << "R7 100 200"
                                                      << "R7"
                                                      << "100"
                                                      << "200";
    QTest::newRow("further words kept in the text") << "R7 1 2 extra"
                                                    << "R7 1 2 extra"
                                                    << "R7"
                                                    << "1"
                                                    << "2";
    QTest::newRow("one word") << "R7"
                              << "R7"
                              << "R7"
                              << ""
                              << "";
    // Blanks alone leave no words, so the text and every word are empty.
    QTest::newRow("blanks only") << "   "
                                 << ""
                                 << ""
                                 << ""
                                 << "";
    // A row that is not a stack still yields its first word as the slide.
    QTest::newRow("the waiting row") << "Connecting..."
                                     << "Connecting..."
                                     << "Connecting..."
                                     << ""
                                     << "";
}

void TestStackListReply::stackLineWords()
{
    QFETCH(QString, listed);
    QFETCH(QString, text);
    QFETCH(QString, w0);
    QFETCH(QString, w1);
    QFETCH(QString, w2);

    const StackLine line(listed);
    QCOMPARE(line.text(), text);
    QCOMPARE(line.slide(), w0);
    QCOMPARE(line.word(0), w0);
    QCOMPARE(line.word(1), w1);
    QCOMPARE(line.word(2), w2);
    // A negative index gives a null string rather than failing.
    QCOMPARE(line.word(-1), QString());
}

// The position comes from words 1 and 2, each read as a whole int and turned into a float. Each
// word that fails becomes 0 on its own.
void TestStackListReply::stackLinePosition_data()
{
    QTest::addColumn<QString>("listed");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");

    QTest::newRow("whole numbers") << "R7 378350 251625" << 378350.0f << 251625.0f;
    QTest::newRow("negative") << "R7 -5000 -20" << -5000.0f << -20.0f;
    // 12.5 is not a whole number, so x is 0 while y is still read as 40.
    QTest::newRow("decimal point gives 0") << "R7 12.5 40" << 0.0f << 40.0f;
    QTest::newRow("missing words give 0") << "R7" << 0.0f << 0.0f;
    QTest::newRow("letters give 0") << "R7 x12 12y" << 0.0f << 0.0f;
    // 99999999999 overflows int, so x is 0, and y from the next word is still 7.
    QTest::newRow("beyond int gives 0") << "R7 99999999999 7" << 0.0f << 7.0f;
}

void TestStackListReply::stackLinePosition()
{
    QFETCH(QString, listed);
    QFETCH(float, x);
    QFETCH(float, y);

    const StackLine line(listed);
    QCOMPARE(line.stageX(), x);
    QCOMPARE(line.stageY(), y);
}

QTEST_GUILESS_MAIN(TestStackListReply)
#include "tst_stacklistreply.moc"
