#include "countingbox.h"

#include <QtTest>

class TestCountingBox : public QObject {
    Q_OBJECT
private slots:
    void edges_data();
    void edges();
    void lines();
};

void TestCountingBox::edges_data()
{
    QTest::addColumn<IntegerPair>("center");
    QTest::addColumn<IntegerPair>("imageSize");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");

    const IntegerPair vga(640, 480);
    QTest::newRow("side 150 at the image centre")
        << IntegerPair(320, 240) << vga << 150 << 245 << 165;
    QTest::newRow("odd side 151 leans left and up")
        << IntegerPair(320, 240) << vga << 151 << 244 << 164;
    QTest::newRow("moved centre") << IntegerPair(100, 120) << vga << 150 << 25 << 45;
    QTest::newRow("centre near the corner, box past the edge")
        << IntegerPair(10, 5) << vga << 150 << -65 << -70;
    QTest::newRow("odd image size")
        << IntegerPair(50, 50) << IntegerPair(101, 99) << 20 << 40 << 40;
}

void TestCountingBox::edges()
{
    QFETCH(IntegerPair, center);
    QFETCH(IntegerPair, imageSize);
    QFETCH(int, side);
    QFETCH(int, left);
    QFETCH(int, top);

    const CountingBox box(center, imageSize, side);
    QCOMPARE(box.left, left);
    QCOMPARE(box.top, top);
}

void TestCountingBox::lines()
{
    const CountingBox box(IntegerPair(320, 240), IntegerPair(640, 480), 150);
    // Left edge up to the top, bottom edge, right edge's extension down to the bottom.
    QCOMPARE(box.redLines(),
        QPolygon({ QPoint(245, 0), QPoint(245, 315), QPoint(395, 315), QPoint(395, 480) }));
    // Top edge from one pixel right of the red corner, right edge to one above it.
    QCOMPARE(box.greenLines(), QPolygon({ QPoint(246, 165), QPoint(395, 165), QPoint(395, 314) }));
}

QTEST_GUILESS_MAIN(TestCountingBox)
#include "tst_countingbox.moc"
