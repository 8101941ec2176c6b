/*
 * Checks the text of mark statistics. markLabel joins the image and mark numbers with a dot.
 * markStatEntry writes the image number padded to two digits, then area and perimeter with two
 * fixed decimals on lines of their own. insertStatEntry keeps a list ordered by plain character
 * codes rather than by number.
 */
#include "markstatentry.h"

#include <QtTest>

class TestMarkStatEntry : public QObject {
    Q_OBJECT
private slots:
    void label_data();
    void label();
    void entry_data();
    void entry();
    void sortsByCharacterCodes_data();
    void sortsByCharacterCodes();
};

void TestMarkStatEntry::label_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("expected");

    QTest::newRow("second mark on image 4") << 4 << 2 << "4.2";
    QTest::newRow("image 0 is not zero-filled") << 0 << 1 << "0.1";
    QTest::newRow("image 12") << 12 << 1 << "12.1";
    QTest::newRow("tenth mark") << 5 << 10 << "5.10";
}

void TestMarkStatEntry::label()
{
    QFETCH(int, image);
    QFETCH(int, mark);
    QFETCH(QString, expected);
    QCOMPARE(markLabel(image, mark), expected);
}

void TestMarkStatEntry::entry_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("mark");
    QTest::addColumn<float>("area");
    QTest::addColumn<float>("perimeter");
    QTest::addColumn<QString>("expected");

    QTest::newRow("image 3 gets a leading zero")
        << 3 << 1 << 90.0f << 40.0f
        << QString::fromUtf8("03.1\nArea=90.00 square \xc2\xb5m\nPerimeter=40.00 \xc2\xb5m");
    QTest::newRow("image 9 is the last with a zero")
        << 9 << 2 << 0.0f << 0.0f
        << QString::fromUtf8("09.2\nArea=0.00 square \xc2\xb5m\nPerimeter=0.00 \xc2\xb5m");
    QTest::newRow("image 12 has two digits of its own")
        << 12 << 1 << 22.5f << 798.6f
        << QString::fromUtf8("12.1\nArea=22.50 square \xc2\xb5m\nPerimeter=798.60 \xc2\xb5m");
    // 1.005f is stored just below 1.005, so it rounds down to 1.00, and 2.0049 rounds to 2.00;
    // image 100 keeps all three of its digits.
    QTest::newRow("values rounded to two decimals")
        << 100 << 3 << 1.005f << 2.0049f
        << QString::fromUtf8("100.3\nArea=1.00 square \xc2\xb5m\nPerimeter=2.00 \xc2\xb5m");
    // Fixed notation keeps 1234567 whole instead of switching to an exponent, and 0.126 rounds up
    // to 0.13.
    QTest::newRow("large area in fixed notation")
        << 0 << 1 << 1234567.0f << 0.126f
        << QString::fromUtf8("00.1\nArea=1234567.00 square \xc2\xb5m\nPerimeter=0.13 \xc2\xb5m");
}

void TestMarkStatEntry::entry()
{
    QFETCH(int, image);
    QFETCH(int, mark);
    QFETCH(float, area);
    QFETCH(float, perimeter);
    QFETCH(QString, expected);
    QCOMPARE(markStatEntry(image, mark, area, perimeter), expected);
}

void TestMarkStatEntry::sortsByCharacterCodes_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");

    // Comparison is by characters: the '1' of "05.10" sorts before the '2' of "05.2", so mark 10
    // lands between marks 1 and 2.
    QTest::newRow("mark 10 before mark 2 of image 5") << QStringList { "05.2\nA", "05.10\nA",
        "05.1\nA" } << QStringList { "05.1\nA", "05.10\nA", "05.2\nA" };
    QTest::newRow("image 100 before image 99")
        << QStringList { "99.1\nA", "100.1\nA" } << QStringList { "100.1\nA", "99.1\nA" };
    // Capital letters have lower codes than small ones, so "B" comes before "a".
    QTest::newRow("upper case before lower case")
        << QStringList { "a", "B", "A" } << QStringList { "A", "B", "a" };
}

void TestMarkStatEntry::sortsByCharacterCodes()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    // Entries go in one at a time in the given order, so each row also checks insertion into a
    // list that is already sorted.
    QStringList list;
    for (const QString &entry : added)
        insertStatEntry(list, entry);
    QCOMPARE(list, expected);
}

QTEST_GUILESS_MAIN(TestMarkStatEntry)
#include "tst_markstatentry.moc"
