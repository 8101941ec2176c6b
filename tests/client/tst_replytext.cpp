// The plain units every reply handler and request builder shares: the reply
// text, the task names and the server URLs.

#include "replytask.h"
#include "replytext.h"
#include "serverrequests.h"

#include <QTest>

// Lets QTest keep ReplyTask values in a data column, as taskNames_data needs.
Q_DECLARE_METATYPE(ReplyTask)

class TestReplyText : public QObject {
    Q_OBJECT

private slots:
    void replyText_data();
    void replyText();
    void replyTextReadsNoFurtherThanLength();
    void taskNames_data();
    void taskNames();
    void stackLineQuery_data();
    void stackLineQuery();
    void serverUrlKeepsHostAsTyped();
};

void TestReplyText::replyText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole reply") << QByteArray("Zelva 3-D 1.7\n") << 14 << "Zelva 3-D 1.7\n";
    // The text ends at the first zero byte even though length reaches past it.
    QTest::newRow("ends at a zero byte") << QByteArray("abc\0def", 7) << 7 << "abc";
    QTest::newRow("zero byte first") << QByteArray("\0abc", 4) << 4 << "";
    // Only the first three of six bytes are taken.
    QTest::newRow("length shorter than the bytes") << QByteArray("abcdef") << 3 << "abc";
    QTest::newRow("empty reply") << QByteArray() << 0 << "";
    // Each byte becomes the code point of the same value, so 0xb5 gives U+00B5 and 0xe9 gives
    // U+00E9: six bytes, six characters.
    QTest::newRow("one character per byte, Latin-1")
        << QByteArray("5 \xb5m \xe9") << 6 << QStringLiteral("5 \u00b5m \u00e9");
}

void TestReplyText::replyText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(QString, text);
    // The leading :: reaches the free function, which the test slot of the same name would
    // otherwise hide.
    QCOMPARE(::replyText(bytes.constData(), length), text);
}

void TestReplyText::replyTextReadsNoFurtherThanLength()
{
    // A buffer with no terminator and no zero byte: the sanitizer catches any
    // read past its end.
    const QScopedArrayPointer<char> bytes(new char[5] { 'a', 'b', 'c', 'd', 'e' });
    // All five bytes come back as text although none of them is zero.
    QCOMPARE(::replyText(bytes.data(), 5), QStringLiteral("abcde"));
}

void TestReplyText::taskNames_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<ReplyTask>("expected");

    QTest::newRow("connect") << "connect" << ReplyTask::Connect;
    QTest::newRow("version") << "version" << ReplyTask::Version;
    QTest::newRow("get file time") << "get file time" << ReplyTask::GetFileTime;
    QTest::newRow("job select") << "job select" << ReplyTask::JobSelect;
    QTest::newRow("get scope") << "get scope" << ReplyTask::GetScope;
    QTest::newRow("get slide") << "get slide" << ReplyTask::GetSlide;
    QTest::newRow("get size") << "get size" << ReplyTask::GetSize;
    QTest::newRow("get stack path") << "get stack path" << ReplyTask::GetStackPath;
    QTest::newRow("download") << "download" << ReplyTask::Download;
    // Names match exactly: case counts, blanks are not trimmed, and any other name, the empty one
    // included, gives Unknown.
    QTest::newRow("case differs") << "Connect" << ReplyTask::Unknown;
    QTest::newRow("trailing blank") << "download " << ReplyTask::Unknown;
    QTest::newRow("empty task of a fresh channel") << "" << ReplyTask::Unknown;
    QTest::newRow("a name no request carries") << "get stack" << ReplyTask::Unknown;
}

void TestReplyText::taskNames()
{
    QFETCH(QString, task);
    QFETCH(ReplyTask, expected);
    QCOMPARE(replyTaskFor(task), expected);
}

void TestReplyText::stackLineQuery_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("query");

    // The line's words are joined with %20.
    QTest::newRow("three words") << "R1234 378350 251625"
                                 << "R1234%20378350%20251625";
    QTest::newRow("white space simplified") << "  R1234\t378350   251625\r"
                                            << "R1234%20378350%20251625";
    // Only the first three words are kept.
    QTest::newRow("further words dropped") << "R1234 1 2 extra words"
                                           << "R1234%201%202";
    // A missing word leaves an empty slot, so there are still two %20 separators.
    QTest::newRow("two words leave the third empty") << "R1234 1"
                                                     << "R1234%201%20";
    // An empty line gives three empty words and so just the two separators.
    QTest::newRow("empty line") << ""
                                << "%20%20";
    // &, ? and # pass through as they are; only the separators become %20.
    QTest::newRow("nothing else encoded") << "a&b 1?2 #3"
                                          << "a&b%201?2%20#3";
}

void TestReplyText::stackLineQuery()
{
    QFETCH(QString, line);
    QFETCH(QString, query);
    // The leading :: reaches the free function, which the test slot of the same name would
    // otherwise hide.
    QCOMPARE(::stackLineQuery(line), query);
}

void TestReplyText::serverUrlKeepsHostAsTyped()
{
    QCOMPARE(
        serverUrl(QStringLiteral(" host:8080 "), QStringLiteral("/cgi-bin/vorsk?f=zelvaversion")),
        QStringLiteral("http:// host:8080 /cgi-bin/vorsk?f=zelvaversion"));
}

QTEST_GUILESS_MAIN(TestReplyText)
#include "tst_replytext.moc"
