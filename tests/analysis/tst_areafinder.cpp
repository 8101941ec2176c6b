/*
 * Checks AreaFinder through its public rows table, perimeter and pixel-size fields. Strokes enter
 * through addCoord() and addLine(), which file each pixel's x under its row and add each segment's
 * length to the perimeter. calcArea() counts the pixels lying between runs in each row, and
 * calcPerimeter() hands over the length gathered so far. Expected values are scaled by the microns
 * per pixel on each axis.
 */
#include "areafinder.h"

#include <QtTest>

#include <algorithm>

namespace {

// The square (10,10)..(20,20) traced the way the stack widget does it: the
// press point, then one segment per edge.
void traceSquare(AreaFinder &finder)
{
    finder.addCoord(10, 10);
    finder.addLine(10, 10, 20, 10);
    finder.addLine(20, 10, 20, 20);
    finder.addLine(20, 20, 10, 20);
    finder.addLine(10, 20, 10, 10);
}

// Every value from from to to, both ends included: range(10, 20) is the full top or bottom edge of
// the traced square.
QList<int> range(int from, int to)
{
    QList<int> values;
    for (int v = from; v <= to; ++v)
        values.append(v);
    return values;
}

// A sorted copy, since a row keeps its x in the order they were added.
QList<int> sorted(QList<int> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

using RowMap = QMap<int, QList<int>>;

class TestAreaFinder : public QObject {
    Q_OBJECT
private slots:
    void isAParentlessAreaFinder();
    void squareOutline();
    void squareScaledByPixelSize();
    void interiorCounts_data();
    void interiorCounts();
    void segmentPixels_data();
    void segmentPixels();
    void clampedDiagonal();
    void smallerImageSizeClamps();
    void heightNeverExceedsTheRowTable();
    void pointKeptOncePerRow();
    void rowsOutsideTheTableAreIgnored();
    void resetEmptiesOutlineOnly();
};

void TestAreaFinder::isAParentlessAreaFinder()
{
    AreaFinder finder;
    QCOMPARE(finder.metaObject()->className(), "AreaFinder");
    QVERIFY(!finder.parent());
    QCOMPARE(finder.width, 640);
    QCOMPARE(finder.height, 480);
    QCOMPARE(finder.calcArea(), 0.0f);
    QCOMPARE(finder.calcPerimeter(), 0.0f);
}

void TestAreaFinder::squareOutline()
{
    AreaFinder finder;
    traceSquare(finder);

    // Rows 11 to 19 each hold two crossings 10 apart, while the edge rows 10 and 20 are single
    // runs that count nothing: 9 × 10 = 90.
    QCOMPARE(finder.calcArea(), 90.0f);
    // Sorted by calcArea(): the edges are runs, the sides a pair each.
    QCOMPARE(finder.rows[10], range(10, 20));
    QCOMPARE(finder.rows[20], range(10, 20));
    for (int y = 11; y <= 19; ++y)
        QCOMPARE(finder.rows[y], (QList<int> { 10, 20 }));
    QVERIFY(finder.rows[9].isEmpty());
    QVERIFY(finder.rows[21].isEmpty());

    // calcPerimeter() hands over the 4 × 10 pixels gathered and starts again from zero, so a
    // second call gives 0.
    QCOMPARE(finder.calcPerimeter(), 40.0f);
    QCOMPARE(finder.calcPerimeter(), 0.0f);
    // The rows stay until reset().
    QCOMPARE(finder.calcArea(), 90.0f);
}

void TestAreaFinder::squareScaledByPixelSize()
{
    AreaFinder finder;
    finder.setMicronsPerPix(0.5f, 3.0f);
    traceSquare(finder);

    QCOMPARE(finder.calcArea(), 135.0f);
    // Two edges of 10 × 0.5 and two of 10 × 3.
    QCOMPARE(finder.calcPerimeter(), 70.0f);
}

void TestAreaFinder::interiorCounts_data()
{
    QTest::addColumn<QList<int>>("row");
    QTest::addColumn<int>("count");
    // A row counts, for each pair of runs of consecutive x, the start of the second run minus the
    // end of the first, and a run left without a partner counts nothing. For example 10,11,12 |
    // 20,21 gives 20 - 12 = 8, and 3,4 | 9 | 15,16,17 pairs only the first two runs, giving 9 - 4
    // = 5.
    QTest::newRow("one crossing each side") << QList<int> { 10, 20 } << 10;
    QTest::newRow("thick left boundary") << QList<int> { 10, 11, 12, 20, 21 } << 8;
    QTest::newRow("two spans") << QList<int> { 10, 20, 30, 40 } << 20;
    QTest::newRow("unpaired last run") << QList<int> { 10, 20, 30 } << 10;
    QTest::newRow("single pixel") << QList<int> { 5 } << 0;
    QTest::newRow("horizontal edge") << QList<int> { 5, 6, 7 } << 0;
    QTest::newRow("runs of several lengths") << QList<int> { 3, 4, 9, 15, 16, 17 } << 5;
    QTest::newRow("thick both sides") << QList<int> { 1, 2, 3, 10, 11, 12 } << 7;
    QTest::newRow("empty row") << QList<int> {} << 0;
}

void TestAreaFinder::interiorCounts()
{
    QFETCH(QList<int>, row);
    QFETCH(int, count);
    AreaFinder finder;
    QCOMPARE(finder.countInteriorPix(row), count);
}

void TestAreaFinder::segmentPixels_data()
{
    // Rows in the order the x were added: both end points first, then the
    // stepped axis without its far end.
    QTest::addColumn<QList<int>>("segment");
    QTest::addColumn<RowMap>("rows");
    QTest::addColumn<float>("perimeter");

    // From (0,0) to (4,2) the walk covers x 0..3 with y = x / 2 rounded down, giving rows 0,0,1,1.
    // So rows[1] gets 2 and 3, the end point 4 lands in row 2, and the length is sqrt(4² + 2²).
    QTest::newRow("shallow, steps along x")
        << QList<int> { 0, 0, 4, 2 } << RowMap { { 0, { 0, 1 } }, { 1, { 2, 3 } }, { 2, { 4 } } }
        << 4.472136f;
    QTest::newRow("steep, steps along y")
        << QList<int> { 0, 0, 2, 4 }
        << RowMap { { 0, { 0 } }, { 1, { 0 } }, { 2, { 1 } }, { 3, { 1 } }, { 4, { 2 } } }
        << 4.472136f;
    QTest::newRow("steep, falling x")
        << QList<int> { 3, 0, 1, 4 }
        << RowMap { { 0, { 3 } }, { 1, { 2 } }, { 2, { 2 } }, { 3, { 1 } }, { 4, { 1 } } }
        << 4.472136f;
    QTest::newRow("45 degrees steps along x")
        << QList<int> { 3, 3, 0, 0 }
        << RowMap { { 0, { 0 } }, { 1, { 1 } }, { 2, { 2 } }, { 3, { 3 } } } << 4.2426407f;
    QTest::newRow("vertical") << QList<int> { 5, 3, 5,
        7 } << RowMap { { 3, { 5 } }, { 4, { 5 } }, { 5, { 5 } }, { 6, { 5 } }, { 7, { 5 } } }
                              << 4.0f;
    QTest::newRow("vertical upwards")
        << QList<int> { 5, 7, 5, 5 } << RowMap { { 5, { 5 } }, { 6, { 5 } }, { 7, { 5 } } } << 2.0f;
    QTest::newRow("equal end points")
        << QList<int> { 8, 9, 8, 9 } << RowMap { { 9, { 8 } } } << 0.0f;
    // Only the far x is clamped, to width - 1 = 639. The row holds both end points before the
    // stepped 631..638, and the length is 639 - 630 = 9.
    QTest::newRow("clamped at the right edge")
        << QList<int> { 630, 5, 900, 5 }
        << RowMap { { 5, QList<int> { 630, 639 } + range(631, 638) } } << 9.0f;
    QTest::newRow("clamped at the bottom edge")
        << QList<int> { 7, 470, 7, 1000 }
        << RowMap { { 470, { 7 } }, { 471, { 7 } }, { 472, { 7 } }, { 473, { 7 } }, { 474, { 7 } },
               { 475, { 7 } }, { 476, { 7 } }, { 477, { 7 } }, { 478, { 7 } }, { 479, { 7 } } }
        << 9.0f;
}

void TestAreaFinder::segmentPixels()
{
    QFETCH(QList<int>, segment);
    QFETCH(RowMap, rows);
    QFETCH(float, perimeter);
    AreaFinder finder;
    finder.addLine(segment[0], segment[1], segment[2], segment[3]);

    for (int y = 0; y < AreaFinder::maxRows; ++y)
        QCOMPARE(finder.rows[y], rows.value(y));
    QCOMPARE(finder.calcPerimeter(), perimeter);
}

void TestAreaFinder::clampedDiagonal()
{
    AreaFinder finder;
    finder.addLine(-5, -5, 700, 500);

    // Clamped to (0,0)-(639,479): sqrt(639² + 479²) = 798.60004.
    QVERIFY(qAbs(finder.perimeter - 798.60004f) < 1e-3f);
    QCOMPARE(finder.rows[0].first(), 0);
    QCOMPARE(finder.rows[479].first(), 639);
    // The clamped slope of 639 across 479 steps along x, so every row of the table gets at least
    // one pixel and none lies outside the image.
    for (int y = 0; y < AreaFinder::maxRows; ++y) {
        QVERIFY2(!finder.rows[y].isEmpty(), qPrintable(QString::number(y)));
        for (int x : finder.rows[y])
            QVERIFY(x >= 0 && x <= 639);
    }
}

void TestAreaFinder::smallerImageSizeClamps()
{
    AreaFinder finder;
    finder.setImageSize(100, 50);
    // Each coordinate is clamped on its own against 100 × 50, so the far end (300,49) becomes
    // (99,49) rather than a point on the original line.
    finder.addLine(99, -20, 300, 49);

    // (99,0)-(99,49) after clamping: a vertical edge of 49 pixels.
    QCOMPARE(finder.calcPerimeter(), 49.0f);
    for (int y = 0; y < 50; ++y)
        QCOMPARE(finder.rows[y], QList<int> { 99 });
    QVERIFY(finder.rows[50].isEmpty());
}

void TestAreaFinder::heightNeverExceedsTheRowTable()
{
    AreaFinder finder;
    finder.setImageSize(800, 600);
    QCOMPARE(finder.width, 800);
    QCOMPARE(finder.height, 480);

    // y 590 is clamped to 479, leaving a vertical edge from 479 down to 470 that is 9 pixels long;
    // x 700 is kept because it lies inside the width of 800.
    finder.addLine(700, 590, 700, 470);
    QCOMPARE(finder.calcPerimeter(), 9.0f);
    QCOMPARE(finder.rows[479], QList<int> { 700 });
    finder.addLine(0, 400, 10, 400);
    // Every row so far holds a single run (the edge pixels and the horizontal segment in row 400),
    // so no pixel lies between two runs.
    QCOMPARE(finder.calcArea(), 0.0f);
    finder.reset();
    QVERIFY(finder.rows[479].isEmpty());
}

void TestAreaFinder::pointKeptOncePerRow()
{
    AreaFinder finder;
    finder.addCoord(3, 4);
    finder.addCoord(3, 4);
    // addCoord() neither clamps x nor drops a point outside the image, so -2 and 900 are stored as
    // given, while the repeated 3 is stored only once.
    finder.addCoord(-2, 4);
    finder.addCoord(900, 4);
    QCOMPARE(finder.rows[4], (QList<int> { 3, -2, 900 }));

    // A point already recorded by a segment's loop is not added again.
    finder.addLine(0, 4, 5, 4);
    QCOMPARE(sorted(finder.rows[4]), (QList<int> { -2, 0, 1, 2, 3, 4, 5, 900 }));
}

void TestAreaFinder::rowsOutsideTheTableAreIgnored()
{
    AreaFinder finder;
    finder.addCoord(5, -1);
    finder.addCoord(5, 480);
    for (int y = 0; y < AreaFinder::maxRows; ++y)
        QVERIFY(finder.rows[y].isEmpty());
}

void TestAreaFinder::resetEmptiesOutlineOnly()
{
    AreaFinder finder;
    finder.setMicronsPerPix(0.25f, 0.5f);
    traceSquare(finder);
    // reset() empties the rows and the perimeter but keeps the pixel size and the image size, as
    // checked below.
    finder.reset();

    QCOMPARE(finder.calcArea(), 0.0f);
    QCOMPARE(finder.calcPerimeter(), 0.0f);
    QCOMPARE(finder.umPerPixX, 0.25f);
    QCOMPARE(finder.umPerPixY, 0.5f);
    QCOMPARE(finder.width, 640);
    QCOMPARE(finder.height, 480);

    // The next stroke is measured on its own, at the same pixel size.
    traceSquare(finder);
    QCOMPARE(finder.calcArea(), 90.0f * 0.125f);
}

QTEST_GUILESS_MAIN(TestAreaFinder)
#include "tst_areafinder.moc"
