/*
 * Checks markPenColor. A named pen gives its fixed colour whatever the image and position. The
 * "inverse" pen gives 255 minus each component of the image pixel nearest the position, so points
 * outside the image take the closest edge or corner pixel.
 */
#include "markpen.h"

#include <QImage>
#include <QtTest>

namespace {

// White everywhere but the rightmost column and the bottom row, which carry
// colours of their own so that the nearest pixel outside them can be told.
QImage edgeImage()
{
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    for (int y = 0; y < 480; ++y)
        image.setPixel(639, y, qRgb(10, 20, 30));
    // The bottom row is written after the right column, so the corner (639, 479) ends up (200,
    // 100, 50), not (10, 20, 30).
    for (int x = 0; x < 640; ++x)
        image.setPixel(x, 479, qRgb(200, 100, 50));
    image.setPixel(0, 0, qRgb(1, 2, 3));
    return image;
}

} // namespace

class TestMarkPen : public QObject {
    Q_OBJECT
private slots:
    void namedPens_data();
    void namedPens();
    void inverse_data();
    void inverse();
};

void TestMarkPen::namedPens_data()
{
    QTest::addColumn<QString>("pen");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("white") << "white" << QColor(255, 255, 255);
    QTest::newRow("red") << "red" << QColor(255, 0, 0);
    QTest::newRow("green is pure green") << "green" << QColor(0, 255, 0);
}

void TestMarkPen::namedPens()
{
    QFETCH(QString, pen);
    QFETCH(QColor, expected);
    // The image does not matter for a named pen.
    QCOMPARE(markPenColor(pen, edgeImage(), QPoint(639, 479)), expected);
}

void TestMarkPen::inverse_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("over white is black") << QPoint(100, 100) << QColor(0, 0, 0);
    QTest::newRow("complement of each component") << QPoint(20, 479) << QColor(55, 155, 205);
    // (700, 120) clamps to column 639, whose (10, 20, 30) inverts to (245, 235, 225).
    QTest::newRow("right of the image takes the last column")
        << QPoint(700, 120) << QColor(245, 235, 225);
    QTest::newRow("below the image takes the last row") << QPoint(20, 900) << QColor(55, 155, 205);
    // (-5, -40) clamps to (0, 0), whose (1, 2, 3) inverts to (254, 253, 252).
    QTest::newRow("above and left takes the corner") << QPoint(-5, -40) << QColor(254, 253, 252);
}

void TestMarkPen::inverse()
{
    QFETCH(QPoint, pos);
    QFETCH(QColor, expected);
    QCOMPARE(markPenColor(QStringLiteral("inverse"), edgeImage(), pos), expected);
}

QTEST_GUILESS_MAIN(TestMarkPen)
#include "tst_markpen.moc"
