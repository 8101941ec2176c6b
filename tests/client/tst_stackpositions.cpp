// The stack position list: one "name x y" line per stack, read line by line
// as the scan pattern reads them.

#include "stackpositions.h"

#include <QPointF>
#include <QTest>

using Positions = QList<QPointF>;

class TestStackPositions : public QObject {
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void lengthBoundsTheList();
};

void TestStackPositions::read_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Positions>("positions");

    QTest::newRow("one line a stack") << QByteArray("R1234 378350 251625\nR1234 100000 200000\n")
                                      << Positions { { 378350, 251625 }, { 100000, 200000 } };
    QTest::newRow("last line without a line feed")
        << QByteArray("R1 10 20\nR1 30 40") << Positions { { 10, 20 }, { 30, 40 } };
    QTest::newRow("empty reply") << QByteArray() << Positions {};
    QTest::newRow("tabs, runs of blanks and carriage returns")
        << QByteArray("R1\t10   20\r\n  R1 30\t40\r\n") << Positions { { 10, 20 }, { 30, 40 } };
    QTest::newRow("decimals, exponents and signs")
        << QByteArray("R1 1.5e3 -2.25\nR1 +7 .5\n") << Positions { { 1500, -2.25 }, { 7, 0.5 } };
    QTest::newRow("unreadable numbers repeat the line before")
        << QByteArray("R1 10 20\nR1 x y\n") << Positions { { 10, 20 }, { 10, 20 } };
    QTest::newRow("an unreadable first line is the origin")
        << QByteArray("R1 x y\nR1 10 20\n") << Positions { { 0, 0 }, { 10, 20 } };
    QTest::newRow("a missing y keeps the y before") << QByteArray(
        "R1 10 20\nR1 50\nR1 70 80\n") << Positions { { 10, 20 }, { 50, 20 }, { 70, 80 } };
    // The pattern's blanks match line feeds too: an empty line reads on into
    // the next one.
    QTest::newRow("an empty line reads the next line")
        << QByteArray("R1 10 20\n\nR1 30 40\n") << Positions { { 10, 20 }, { 30, 40 }, { 30, 40 } };
    QTest::newRow("a blank last line repeats the line before")
        << QByteArray("R1 10 20\n   ") << Positions { { 10, 20 }, { 10, 20 } };
    QTest::newRow("a decimal comma ends the number")
        << QByteArray("R1 10,5 20\n") << Positions { { 10, 0 } };
    QTest::newRow("a zero byte ends the list")
        << QByteArray("R1 10 20\n\0R1 30 40\n", 19) << Positions { { 10, 20 } };
}

void TestStackPositions::read()
{
    QFETCH(QByteArray, reply);
    QFETCH(Positions, positions);

    Positions read;
    for (const CoordinateTriple &t : StackPositions::read(reply.constData(), int(reply.size()))) {
        QCOMPARE(t.z, 0.0f);
        read.append(QPointF(t.x, t.y));
    }
    QCOMPARE(read, positions);
}

void TestStackPositions::lengthBoundsTheList()
{
    // The reply is the first bytes of a longer buffer: nothing behind its
    // length is read, not even the rest of a number.
    const QByteArray buffer("R1 10 20\nR1 30 456\nR1 70 80\n");
    const QVector<CoordinateTriple> read = StackPositions::read(buffer.constData(), 17);
    QCOMPARE(read.size(), 2);
    QCOMPARE(read.at(1).x, 30.0f);
    QCOMPARE(read.at(1).y, 45.0f);
}

QTEST_APPLESS_MAIN(TestStackPositions)
#include "tst_stackpositions.moc"
