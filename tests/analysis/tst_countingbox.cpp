#include "countingbox.h"

#include <QtTest>

#include <climits>

class TestCountingBox : public QObject {
    Q_OBJECT
private slots:
    void edges_data();
    void edges();
    void lines_data();
    void lines();
};

void TestCountingBox::edges_data()
{
    QTest::addColumn<IntegerPair>("center");
    QTest::addColumn<IntegerPair>("imageSize");
    QTest::addColumn<int>("side");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("top");

    const IntegerPair vga(640, 480);
    const IntegerPair centre(320, 240);
    QTest::newRow("side 150 at the image centre") << centre << vga << 150 << 245ll << 165ll;
    QTest::newRow("odd side 151 leans left and up") << centre << vga << 151 << 244ll << 164ll;
    QTest::newRow("moved centre") << IntegerPair(100, 120) << vga << 150 << 25ll << 45ll;
    QTest::newRow("centre near the corner, box past the edge")
        << IntegerPair(10, 5) << vga << 150 << -65ll << -70ll;
    QTest::newRow("odd image size")
        << IntegerPair(50, 50) << IntegerPair(101, 99) << 20 << 40ll << 40ll;
    // Sides the "Resize" field can hold, beyond what int arithmetic survives.
    QTest::newRow("side INT_MIN") << centre << vga << INT_MIN << 1073742144ll << 1073742064ll;
    QTest::newRow("side INT_MAX") << centre << vga << INT_MAX << -1073741503ll << -1073741583ll;
    QTest::newRow("side INT_MIN, centre at INT_MAX")
        << IntegerPair(INT_MAX, INT_MAX) << vga << INT_MIN << 3221225471ll << 3221225471ll;
}

void TestCountingBox::edges()
{
    QFETCH(IntegerPair, center);
    QFETCH(IntegerPair, imageSize);
    QFETCH(int, side);
    QFETCH(qint64, left);
    QFETCH(qint64, top);

    const CountingBox box(center, imageSize, side);
    QCOMPARE(box.left, left);
    QCOMPARE(box.top, top);
}

void TestCountingBox::lines_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QPolygon>("red");
    QTest::addColumn<QPolygon>("green");

    // Left edge up to the top, bottom edge, right edge's extension down to the
    // bottom; top edge from one pixel right of the red corner, right edge to
    // one above it.
    QTest::newRow("side 150") << 150
                              << QPolygon({ { 245, 0 }, { 245, 315 }, { 395, 315 }, { 395, 480 } })
                              << QPolygon({ { 246, 165 }, { 395, 165 }, { 395, 314 } });
    // Far edges stop at the drawing limit, well outside the image, so the
    // image shows the same lines as unbounded ones would.
    const int far = int(CountingBox::drawLimit);
    QTest::newRow("side INT_MIN: edges beyond the limit")
        << INT_MIN << QPolygon({ { far, 0 }, { far, -far }, { -far, -far }, { -far, 480 } })
        << QPolygon({ { far, far }, { -far, far }, { -far, -far } });
    QTest::newRow("side INT_MAX: edges beyond the limit")
        << INT_MAX << QPolygon({ { -far, 0 }, { -far, far }, { far, far }, { far, 480 } })
        << QPolygon({ { -far, -far }, { far, -far }, { far, far } });
}

void TestCountingBox::lines()
{
    QFETCH(int, side);
    QFETCH(QPolygon, red);
    QFETCH(QPolygon, green);

    const CountingBox box(IntegerPair(320, 240), IntegerPair(640, 480), side);
    QCOMPARE(box.redLines(), red);
    QCOMPARE(box.greenLines(), green);
}

QTEST_GUILESS_MAIN(TestCountingBox)
#include "tst_countingbox.moc"
