// The fiducials file and the slide-to-image mapping it gives; the expected
// pixels and positions are worked out by hand from the corner points.

#include "fiducials.h"

#include <QTest>

#include <cmath>

// Registers IntegerPair with Qt's meta-type system, so geometry_data can hold it in a QTest data
// column and QFETCH can take it back out.
Q_DECLARE_METATYPE(IntegerPair)

namespace {

using Points = QVector<int>; // P1.x, P1.y, ..., P4.x, P4.y

// The points scanned over, so a value that is not read shows.
const Points unread { -7, -7, -7, -7, -7, -7, -7, -7 };

// Lays the four points out as eight ints in the order P1.x, P1.y, …, P4.y. A whole scan result can
// then be compared with a Points row in one QCOMPARE, which prints both lists on a mismatch.
Points flatten(const IntegerPair (&points)[4])
{
    Points flat;
    for (const IntegerPair &p : points)
        flat << p.first << p.second;
    return flat;
}

// The inverse of flatten: flat must hold at least eight values, since QVector::at asserts on an
// index out of range in debug builds. Point k takes entries 2k and 2k + 1, so k = 3 takes indices
// 6 and 7.
void fill(IntegerPair (&points)[4], const Points &flat)
{
    for (int k = 0; k < 4; ++k)
        points[k] = IntegerPair(flat.at(2 * k), flat.at(2 * k + 1));
}

// Axis-aligned corners of the slide inside the image.
const QByteArray squareCorners = "100\n200\n2900\n200\n100\n1900\n2900\n1900\n";

// A slide turned by atan(3/4): P1 (1000, 200), the width along (800, 600),
// the height along (-600, 800), 1000 image pixels for 10 millimetres each way.
const QByteArray turnedCorners = "1000\n200\n1800\n800\n400\n1000\n1200\n1600\n10\n10\n";

// Builds a mapping from file bytes. The points array only receives the scanned corners and is then
// dropped, because these tests check the mapping alone. The size is narrowed to the int that read
// takes.
SlideMapping mappingOf(const QByteArray &file)
{
    IntegerPair points[4];
    return Fiducials::read(file.constData(), int(file.size()), points);
}

// A stage position with only x and y set; the mapping tests use no other coordinate of it.
CoordinateTriple stage(float x, float y)
{
    CoordinateTriple t;
    t.x = x;
    t.y = y;
    return t;
}

} // namespace

// Data-driven QTest cases: each slot with a _data twin runs once for every row the twin adds, and
// fetches that row's columns by name.
class TestFiducials : public QObject {
    Q_OBJECT

private slots:
    void scanReadsAsThePatternDoes_data();
    void scanReadsAsThePatternDoes();

    void mappingFromFile_data();
    void mappingFromFile();

    void degenerateFileTakesDefaultMapping_data();
    void degenerateFileTakesDefaultMapping();
    void oddFileStaysOnTheBand_data();
    void oddFileStaysOnTheBand();

    void stageToImage_data();
    void stageToImage();
    void imageToStage_data();
    void imageToStage();
    void sampleSlideRoundsEveryStep();

    void geometry_data();
    void geometry();

    void serverPaths();
};

// A length of -1 hands scan the whole array; any other value cuts the input short, to show that
// scan stops at the given length. A width or height of -1 means scan left it untouched, since the
// test seeds both with -1 before the call.
void TestFiducials::scanReadsAsThePatternDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length"); // -1: all of bytes
    QTest::addColumn<int>("count");
    QTest::addColumn<Points>("points");
    QTest::addColumn<float>("width"); // -1: not read
    QTest::addColumn<float>("height");

    // The eight integers of squareCorners, reused below as the expected corners.
    const Points square { 100, 200, 2900, 200, 100, 1900, 2900, 1900 };
    QTest::newRow("ten values, one a line") << squareCorners + "75.5\n50.25\n"
                                            << -1 << 10 << square << 75.5f << 50.25f;
    QTest::newRow("ten values on one line")
        << QByteArray("100 200 2900 200\t100 1900 2900 1900 75.5 50.25") << -1 << 10 << square
        << 75.5f << 50.25f;
    QTest::newRow("eight integers, no slide size")
        << squareCorners << -1 << 8 << square << -1.0f << -1.0f;
    // The integers are read as C literals: 0x64 is 100, 0310 octal is 200, -0x10 is -16, 010 octal
    // is 8 and 0X1f is 31. The last two values are floats, and 1e1 is 10.
    QTest::newRow("hexadecimal, octal and signs")
        << QByteArray("0x64\n0310\n-0x10\n+7\n010\n0\n0X1f\n-1\n1e1\n-2.5\n") << -1 << 10
        << Points { 100, 200, -16, 7, 8, 0, 31, -1 } << 10.0f << -2.5f;
    // 8 is not an octal digit, so the literal 08 ends after its 0 and the 8 is read as the next
    // value. Two lines thus give three values: 0, 8 and 1.
    QTest::newRow("08 is an octal 0 and then 8")
        << QByteArray("08\n1\n") << -1 << 3 << Points { 0, 8, 1, -7, -7, -7, -7, -7 } << -1.0f
        << -1.0f;
    // The scan stops at the first token that is not a number and reads nothing after it, so 6 to
    // 10 stay unread and the count is 4.
    QTest::newRow("a word where the fifth number stands")
        << QByteArray("1\n2\n3\n4\nfive\n6\n7\n8\n9\n10\n") << -1 << 4
        << Points { 1, 2, 3, 4, -7, -7, -7, -7 } << -1.0f << -1.0f;
    // 2 is read before "px" stops the scan, so the count is 2 and the 3 is never reached.
    QTest::newRow("letters after a number end the scan")
        << QByteArray("1\n2px\n3\n") << -1 << 2 << Points { 1, 2, -7, -7, -7, -7, -7, -7 } << -1.0f
        << -1.0f;
    // An integer field ends at the point: 1 is read, and ".5" then stops the scan.
    QTest::newRow("a decimal point in an integer")
        << QByteArray("1.5\n2\n") << -1 << 1 << Points { 1, -7, -7, -7, -7, -7, -7, -7 } << -1.0f
        << -1.0f;
    // The width reads 75 and stops at the comma, so the height keeps its seed of -1 and the count
    // is 9.
    QTest::newRow("a decimal comma in the width") << squareCorners + "75,5\n50.25\n"
                                                  << -1 << 9 << square << 75.0f << -1.0f;
    QTest::newRow("empty file") << QByteArray() << -1 << 0 << unread << -1.0f << -1.0f;
    QTest::newRow("only white space")
        << QByteArray(" \n\t\r\n") << -1 << 0 << unread << -1.0f << -1.0f;
    // The explicit length 9 keeps the zero byte and the four bytes after it in the array. The scan
    // ends at the zero with only 1 and 2 read.
    QTest::newRow("a zero byte ends the file") << QByteArray("1\n2\n\0"
                                                             "3\n4\n",
        9) << -1 << 2 << Points { 1, 2, -7, -7, -7, -7, -7, -7 }
                                               << -1.0f << -1.0f;
    // A length of 5 covers "1\n2\n3", so the value 345 is cut to 3.
    QTest::newRow("nothing read beyond the reply's length")
        << QByteArray("1\n2\n345\n6\n") << 5 << 3 << Points { 1, 2, 3, -7, -7, -7, -7, -7 } << -1.0f
        << -1.0f;
}

// Every output is seeded with a value no row expects to be written: -7 for the points and -1 for
// the sizes. Any output that scan leaves alone then shows in the comparison.
void TestFiducials::scanReadsAsThePatternDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(int, count);
    QFETCH(Points, points);
    QFETCH(float, width);
    QFETCH(float, height);

    IntegerPair scanned[4];
    fill(scanned, unread);
    float slideWidth = -1;
    float slideHeight = -1;
    const int n = length < 0 ? int(bytes.size()) : length;
    // scan returns how many values it read, the two floats included, so a count of ten means the
    // corners and the slide size.
    QCOMPARE(Fiducials::scan(bytes.constData(), n, scanned, &slideWidth, &slideHeight), count);
    QCOMPARE(flatten(scanned), points);
    QCOMPARE(slideWidth, width);
    QCOMPARE(slideHeight, height);
}

// spanX and spanY are in image pixels, the origin is P1 and the angle is in radians; width and
// height are the slide size the mapping keeps.
void TestFiducials::mappingFromFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<double>("spanX");
    QTest::addColumn<double>("spanY");
    QTest::addColumn<double>("originX");
    QTest::addColumn<double>("originY");
    QTest::addColumn<double>("angle");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    // spanX = 2900 - 100 = 2800 and spanY = 1900 - 200 = 1700. With only eight values, the slide
    // size falls back to 75.67 by 50.325.
    QTest::newRow("square corners take the default slide size")
        << squareCorners << 2800.0 << 1700.0 << 100.0 << 200.0 << 0.0 << 75.67f << 50.325f;
    QTest::newRow("square corners with the slide size")
        << squareCorners + "70\n45.5\n"
        << 2800.0 << 1700.0 << 100.0 << 200.0 << 0.0 << 70.0f << 45.5f;
    // A width with no height is not used, and both sizes fall back to the defaults.
    QTest::newRow("a width without height takes the default size")
        << squareCorners + "70\n"
        << 2800.0 << 1700.0 << 100.0 << 200.0 << 0.0 << 75.67f << 50.325f;
    // Both sides measure hypot(800, 600) = 1000, and the width direction (800, 600) gives the
    // angle atan(600 / 800).
    QTest::newRow("turned slide") << turnedCorners << 1000.0 << 1000.0 << 1000.0 << 200.0
                                  << std::atan(0.75) << 10.0f << 10.0f;
    // Sides of unequal length are averaged: the top is 2800, the bottom 2600;
    // the two slanted sides lean opposite ways and their angles cancel.
    QTest::newRow("uneven sides are averaged")
        << QByteArray("100 200 2900 200 200 1900 2800 1900") << 2700.0 << std::hypot(100.0, 1700.0)
        << 100.0 << 200.0 << 0.0 << 75.67f << 50.325f;
}

// Spans, origin and sizes are compared exactly, since the rows give exact values. The angle comes
// through atan, so it is only checked to within 1e-12, and the value read is printed on failure.
void TestFiducials::mappingFromFile()
{
    QFETCH(QByteArray, file);
    QFETCH(double, spanX);
    QFETCH(double, spanY);
    QFETCH(double, originX);
    QFETCH(double, originY);
    QFETCH(double, angle);
    QFETCH(float, width);
    QFETCH(float, height);

    const SlideMapping m = mappingOf(file);
    QCOMPARE(m.spanX, spanX);
    QCOMPARE(m.spanY, spanY);
    QCOMPARE(m.originX, originX);
    QCOMPARE(m.originY, originY);
    QVERIFY2(std::abs(m.angle - angle) < 1e-12, qPrintable(QString::number(m.angle)));
    QCOMPARE(m.slideWidth, width);
    QCOMPARE(m.slideHeight, height);
}

// Each row is a file from which no usable mapping follows: zero spans, no angle, a zero or
// non-finite slide size, or no values at all.
void TestFiducials::degenerateFileTakesDefaultMapping_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("all four points equal") << QByteArray("500 500 500 500 500 500 500 500");
    QTest::newRow("no width: P1 on P2, P3 on P4") << QByteArray("100 200 100 200 100 900 100 900");
    // P1 on P2 leaves the width direction with no length, so no angle can be taken, even though P3
    // and P4 lie apart.
    QTest::newRow("P1 on P2 alone leaves no angle")
        << QByteArray("100 200 100 200 100 1900 2900 1900");
    QTest::newRow("zero slide width") << squareCorners + "0\n50\n";
    QTest::newRow("infinite slide height") << squareCorners + "75\ninf\n";
    QTest::newRow("empty file") << QByteArray();
}

// Every field must equal that of a default-constructed SlideMapping. The default's centre pixel
// (1530, 1018) for stage (378350, 251625) is checked as well; it is the same pair the default rows
// of stageToImage use.
void TestFiducials::degenerateFileTakesDefaultMapping()
{
    QFETCH(QByteArray, file);

    const SlideMapping m = mappingOf(file);
    const SlideMapping defaults;
    QCOMPARE(m.angle, defaults.angle);
    QCOMPARE(m.spanX, defaults.spanX);
    QCOMPARE(m.spanY, defaults.spanY);
    QCOMPARE(m.slideWidth, defaults.slideWidth);
    QCOMPARE(m.slideHeight, defaults.slideHeight);
    QCOMPARE(m.originX, defaults.originX);
    QCOMPARE(m.originY, defaults.originY);
    QCOMPARE(m.toImage(stage(378350, 251625), 300, 210), IntegerPair(1530, 1018));
}

// Each file yields some mapping; the test only checks that no stage point is mapped outside the
// band.
void TestFiducials::oddFileStaysOnTheBand_data()
{
    QTest::addColumn<QByteArray>("file");

    // Points on one line still give a finite, if useless, mapping.
    QTest::newRow("points on one line") << QByteArray("0 0 100 0 200 0 300 0");
    // The corners sit at the int limits, so their differences exceed 32 bits.
    QTest::newRow("points far out of range")
        << QByteArray("-2147483648 0 2147483647 0 -2147483648 2147483647 2147483647 2147483647");
    QTest::newRow("a tiny slide") << squareCorners + "1e-30\n1e-30\n";
}

// The band for a 300 by 210 widget. 150 and 105 are half the widget's sides; the 400 by 300 row
// below gives 200 and 150. 2910 and 1931 are where the default mapping holds its far corner. Stage
// points as far out as 1e30 must be held on the band too.
void TestFiducials::oddFileStaysOnTheBand()
{
    QFETCH(QByteArray, file);

    const SlideMapping m = mappingOf(file);
    for (const CoordinateTriple &t :
        { stage(0, 0), stage(378350, 251625), stage(-1e9f, 1e9f), stage(1e30f, -1e30f) }) {
        const IntegerPair p = m.toImage(t, 300, 210);
        QVERIFY(p.first >= 150 && p.first <= 2910);
        QVERIFY(p.second >= 105 && p.second <= 1931);
    }
}

// An empty file selects the default-constructed mapping. 756700 and 503250 are the default slide
// size, 75.67 by 50.325, times 10000, the scale used in the sample slide's trace. The centre rows
// take half of each.
void TestFiducials::stageToImage_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: the default mapping
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("py");

    const QSize preview(300, 210);
    QTest::newRow("default: centre of the slide")
        << QByteArray() << preview << 378350.0f << 251625.0f << 1530 << 1018;
    // Stage (0, 0) would fall left of and above the band, so it is held at half the widget's
    // sides, 150 and 105.
    QTest::newRow("default: origin corner held on the band")
        << QByteArray() << preview << 0.0f << 0.0f << 150 << 105;
    QTest::newRow("default: far corner held on the band")
        << QByteArray() << preview << 756700.0f << 503250.0f << 2910 << 1931;
    QTest::newRow("default: off the slide")
        << QByteArray() << preview << -5000.0f << 900000.0f << 150 << 1931;
    // For a 400 by 300 widget the band starts at 200 and 150, half its sides.
    QTest::newRow("default: band of a larger widget")
        << QByteArray() << QSize(400, 300) << 0.0f << 0.0f << 200 << 150;

    // The centre of the square slide is P1 plus half the spans: (100 + 1400, 200 + 850) = (1500,
    // 1050).
    QTest::newRow("square corners: centre")
        << squareCorners << preview << 378350.0f << 251625.0f << 1500 << 1050;
    // P1 is (100, 200). Its x is raised to the band's 150, while y = 200 already lies on the band.
    QTest::newRow("square corners: origin corner is P1, held on the band")
        << squareCorners << preview << 0.0f << 0.0f << 150 << 200;
    QTest::newRow("square corners: far corner is P4")
        << squareCorners << preview << 756700.0f << 503250.0f << 2900 << 1900;

    // 100 image pixels a millimetre, turned: (500.5, 0) goes to
    // (500.5 * 0.8, 500.5 * 0.6) = (400.4, 300.3) from P1.
    QTest::newRow("turned: along the width")
        << turnedCorners << preview << 50050.0f << 0.0f << 1400 << 500;
    // (0, 500.5) goes to (-300.3, 400.4), truncated toward zero.
    QTest::newRow("turned: along the height")
        << turnedCorners << preview << 0.0f << 50050.0f << 700 << 600;
    // (1001, 1001) goes to (800.8 - 600.6, 600.6 + 800.8).
    QTest::newRow("turned: past the far corner")
        << turnedCorners << preview << 100100.0f << 100100.0f << 1200 << 1601;
}

// The empty file takes SlideMapping() directly rather than reading nothing.
// degenerateFileTakesDefaultMapping shows that both give the same mapping.
void TestFiducials::stageToImage()
{
    QFETCH(QByteArray, file);
    QFETCH(QSize, widget);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(int, px);
    QFETCH(int, py);

    const SlideMapping m = file.isEmpty() ? SlideMapping() : mappingOf(file);
    QCOMPARE(m.toImage(stage(x, y), widget.width(), widget.height()), IntegerPair(px, py));
}

// The reverse direction takes no widget, so no band applies.
void TestFiducials::imageToStage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("py");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");

    QTest::newRow("default: image centre")
        << QByteArray() << 1530 << 1018 << 378350.0f << 251625.0f;
    QTest::newRow("default: image corner") << QByteArray() << 0 << 0 << 0.0f << 0.0f;
    // The pixel is -0.2 times the centre's x and 4 times its y (1530, 1018). The expected stage
    // point is therefore -0.2 and 4 times the centre's (378350, 251625).
    QTest::newRow("default: off the image, unclamped")
        << QByteArray() << -306 << 4072 << -75670.0f << 1006500.0f;
    QTest::newRow("square corners: centre")
        << squareCorners << 1500 << 1050 << 378350.0f << 251625.0f;
    // P4 maps to the default slide size times 10000, the far stage corner.
    QTest::newRow("square corners: P4 is the far corner")
        << squareCorners << 2900 << 1900 << 756700.0f << 503250.0f;
    // (400, 300) from P1 lies 500 pixels along the turned width.
    QTest::newRow("turned: along the width") << turnedCorners << 1400 << 500 << 50000.0f << 0.0f;
    // (400, 1000) lies (-600, 800) from P1. That is 1000 pixels along the turned height, which
    // makes 10 millimetres, or 100000 stage units.
    QTest::newRow("turned: along the height") << turnedCorners << 400 << 1000 << 0.0f << 100000.0f;
}

void TestFiducials::imageToStage()
{
    QFETCH(QByteArray, file);
    QFETCH(int, px);
    QFETCH(int, py);
    QFETCH(float, x);
    QFETCH(float, y);

    const SlideMapping m = file.isEmpty() ? SlideMapping() : mappingOf(file);
    const CoordinateTriple t = m.toStage(IntegerPair(px, py));
    // Within a twentieth of a stage unit: the mapping works in single precision.
    QVERIFY2(std::abs(t.x - x) < 0.05f, qPrintable(QString::number(double(t.x), 'f', 3)));
    QVERIFY2(std::abs(t.y - y) < 0.05f, qPrintable(QString::number(double(t.y), 'f', 3)));
    // toStage fills in only the plane, and the depth comes back as 0.
    QCOMPARE(t.z, 0.0f);
}

// The sample slide 1024A under its scope's fiducials, pixel (1182, 988),
// worked by hand: spanX 2820.0709, spanY 1728.0289, angle 0.00643953 rad;
// dx, dy = 1062, 832; rx = 1067.33557 and ry = 825.144043 once rounded to
// single precision; x = rx * 75.67 / spanX * 10000 = 286394.5 and
// y = 240304.859375, each rounded again. Back, X = 1067.33557 and
// Y = 825.144043 turn to (1061.99994, 832.00002), truncated and moved by
// (120, 156) to (1181, 988). Kept in double, rx and ry would give
// (286394.53125, 240304.84375), which map back to (1182, 987).
void TestFiducials::sampleSlideRoundsEveryStep()
{
    const SlideMapping m = mappingOf("120\n156\n2940\n176\n110\n1884\n2930\n1904\n75.67\n50.325\n");
    const CoordinateTriple t = m.toStage(IntegerPair(1182, 988));
    QCOMPARE(t.x, 286394.5f);
    QCOMPARE(t.y, 240304.859375f);
    // The round trip lands one pixel left of where it started, 1181 rather than 1182, because of
    // the single-precision rounding traced above. The test pins that rounding.
    QCOMPARE(m.toImage(t, 300, 210), IntegerPair(1181, 988));
}

// The rows fit slope = atan(dy / dx) and invSlope = atan(-dx / dy) for d = b - a, where a zero
// divisor gives a quarter turn with the sign of the numerator. For example, vertical (0, 10) has
// slope pi/2 and invSlope 0, and leftward (-10, 0) has slope 0 and invSlope atan(10 / 0) = pi/2.
void TestFiducials::geometry_data()
{
    QTest::addColumn<IntegerPair>("a");
    QTest::addColumn<IntegerPair>("b");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("invSlope");

    // atan(1) is pi/4, so this is pi/2.
    const double quarter = std::atan(1.0) * 2;
    QTest::newRow("3-4-5") << IntegerPair(1, 1) << IntegerPair(5, 4) << 5.0 << std::atan(0.75)
                           << std::atan(-4.0 / 3.0);
    QTest::newRow("vertical") << IntegerPair(7, 0) << IntegerPair(7, 10) << 10.0 << quarter << 0.0;
    QTest::newRow("horizontal, leftwards")
        << IntegerPair(10, 3) << IntegerPair(0, 3) << 10.0 << 0.0 << quarter;
    // Squares of this size do not fit 32 bits.
    QTest::newRow("far apart") << IntegerPair(-2000000000, 0) << IntegerPair(2000000000, 0) << 4e9
                               << 0.0 << -quarter;
}

// Distance is compared exactly, which holds for these rows, since the 3-4-5 triangle and
// axis-parallel steps give exact results.
void TestFiducials::geometry()
{
    QFETCH(IntegerPair, a);
    QFETCH(IntegerPair, b);
    QFETCH(double, distance);
    QFETCH(double, slope);
    QFETCH(double, invSlope);

    QCOMPARE(Fiducials::distance(a, b), distance);
    QVERIFY(std::abs(Fiducials::slope(a, b) - slope) < 1e-12);
    QVERIFY(std::abs(Fiducials::invSlope(a, b) - invSlope) < 1e-12);
}

// The scope name goes between two dots before ".new", so an empty one leaves the dots doubled.
void TestFiducials::serverPaths()
{
    QCOMPARE(Fiducials::scopePath(QStringLiteral("R1234"), QStringLiteral("zeiss40")),
        QStringLiteral("/fiducials/R1234.zeiss40.new"));
    QCOMPARE(Fiducials::scopePath(QStringLiteral("R1234"), QString()),
        QStringLiteral("/fiducials/R1234..new"));
    QCOMPARE(Fiducials::plainPath(QStringLiteral("R1234")), QStringLiteral("/fiducials/R1234"));
}

// No QApplication is made, since the code under test here needs no widgets or event loop.
QTEST_APPLESS_MAIN(TestFiducials)
#include "tst_fiducials.moc"
