/*
 * Checks orOnto, which ORs each pixel of a layer into a target inside a given rectangle, limited
 * to the part of the rectangle that lies within both images.
 */
#include "orcomposition.h"

#include <QImage>
#include <QtTest>

namespace {

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class TestOrComposition : public QObject {
    Q_OBJECT
private slots:
    void orsWithinArea();
    void blackLayerLeavesTarget();
    void areaCutToBothImages();
};

void TestOrComposition::orsWithinArea()
{
    QImage target = filled(QSize(8, 6), qRgb(0x10, 0x20, 0x40));
    QImage layer = filled(QSize(8, 6), qRgb(0x01, 0x02, 0x84));
    orOnto(target, layer, QRect(2, 1, 3, 2));

    // In blue, 0x40 | 0x84 gives 0xC4; red and green gain their low bits, as 0x10 | 0x01 gives
    // 0x11.
    QCOMPARE(target.pixel(2, 1), qRgb(0x11, 0x22, 0xc4));
    QCOMPARE(target.pixel(4, 2), qRgb(0x11, 0x22, 0xc4));
    // Outside the area nothing is touched.
    QCOMPARE(target.pixel(1, 1), qRgb(0x10, 0x20, 0x40));
    // The rectangle (2, 1, 3, 2) covers columns 2 to 4 and rows 1 and 2, so column 5 and row 3 lie
    // just outside it.
    QCOMPARE(target.pixel(5, 2), qRgb(0x10, 0x20, 0x40));
    QCOMPARE(target.pixel(2, 3), qRgb(0x10, 0x20, 0x40));
}

void TestOrComposition::blackLayerLeavesTarget()
{
    QImage target(4, 4, QImage::Format_RGB32);
    for (int i = 0; i < 16; ++i)
        target.setPixel(i % 4, i / 4, qRgb(i * 16, 255 - i * 16, i));
    const QImage before = target.copy();
    // ORing with zero changes no bit, so a black layer must leave every distinct pixel as it was.
    orOnto(target, filled(QSize(4, 4), qRgb(0, 0, 0)), target.rect());
    QCOMPARE(target, before);
}

void TestOrComposition::areaCutToBothImages()
{
    // A layer smaller than the target and an area reaching past both.
    QImage target = filled(QSize(10, 10), qRgb(0, 0, 0));
    const QImage layer = filled(QSize(4, 3), qRgb(255, 255, 255));
    orOnto(target, layer, QRect(-5, -5, 100, 100));

    // The 4 by 3 layer bounds the change: (3, 2) is its last pixel, while (4, 2) and (3, 3) lie
    // beyond it and stay black.
    QCOMPARE(target.pixel(3, 2), qRgb(255, 255, 255));
    QCOMPARE(target.pixel(4, 2), qRgb(0, 0, 0));
    QCOMPARE(target.pixel(3, 3), qRgb(0, 0, 0));
}

QTEST_GUILESS_MAIN(TestOrComposition)
#include "tst_orcomposition.moc"
