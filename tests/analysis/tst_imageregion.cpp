#include "imageregion.h"
#include "stackfile.h"
#include "stackfilewriter.h"

#include <QtTest>

// The one block of memory that the timed load decodes a stack's images into.
class TestImageRegion : public QObject {
    Q_OBJECT
private slots:
    void slotsAreSeparateImagesOfTheRegionSize();
    void unusableSizesGiveAnEmptyRegion_data();
    void unusableSizesGiveAnEmptyRegion();
    void anImageOutlivesItsRegion();
    void decodingWritesIntoASlotOfTheDecodedSize_data();
    void decodingWritesIntoASlotOfTheDecodedSize();
};

void TestImageRegion::slotsAreSeparateImagesOfTheRegionSize()
{
    const ImageRegion region(QSize(33, 7), 3);
    QVERIFY(!region.isEmpty());
    QImage images[3] = { region.image(0), region.image(1), region.image(2) };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(images[i].size(), QSize(33, 7));
        QCOMPARE(images[i].format(), QImage::Format_RGB32);
        images[i].fill(qRgb(10 * i, 20, 30));
    }
    for (int i = 0; i < 3; ++i)
        QVERIFY(images[i].constBits() == region.image(i).constBits());
    // Filling one slot left the others alone.
    QCOMPARE(images[0].pixel(32, 6), qRgb(0, 20, 30));
    QCOMPARE(images[1].pixel(0, 0), qRgb(10, 20, 30));
    QCOMPARE(images[2].pixel(32, 6), qRgb(20, 20, 30));
    QVERIFY(region.image(3).isNull());
    QVERIFY(region.image(-1).isNull());
}

void TestImageRegion::unusableSizesGiveAnEmptyRegion_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("count");
    QTest::newRow("no images") << QSize(640, 480) << 0;
    QTest::newRow("empty size") << QSize(0, 480) << 40;
    QTest::newRow("null size") << QSize() << 40;
    QTest::newRow("beyond the address space")
        << QSize(INT_MAX, INT_MAX) << std::numeric_limits<int>::max();
}

void TestImageRegion::unusableSizesGiveAnEmptyRegion()
{
    QFETCH(QSize, size);
    QFETCH(int, count);
    const ImageRegion region(size, count);
    QVERIFY(region.isEmpty());
    QVERIFY(region.image(0).isNull());
}

void TestImageRegion::anImageOutlivesItsRegion()
{
    QImage kept;
    {
        const ImageRegion region(QSize(64, 48), 40);
        kept = region.image(39);
    }
    kept.fill(qRgb(1, 2, 3));
    QCOMPARE(kept.pixel(63, 47), qRgb(1, 2, 3));
    const QImage copy = kept;
    kept = QImage();
    QCOMPARE(copy.pixel(0, 0), qRgb(1, 2, 3));
}

void TestImageRegion::decodingWritesIntoASlotOfTheDecodedSize_data()
{
    QTest::addColumn<QSize>("slotSize");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("the decoded size") << QSize(32, 24) << true;
    QTest::newRow("another size") << QSize(24, 32) << false;
}

void TestImageRegion::decodingWritesIntoASlotOfTheDecodedSize()
{
    QFETCH(QSize, slotSize);
    QFETCH(bool, inPlace);
    const QByteArray jpeg = encodeJpeg(makeTestImage(5));
    const StackFile::ByteRange range { 0, jpeg.size() };
    const ImageRegion region(slotSize, 2);
    const QImage decoded = StackFile::decodeRange(jpeg, range, region.image(1));
    QCOMPARE(decoded, StackFile::decodeRange(jpeg, range));
    QCOMPARE(decoded.constBits() == region.image(1).constBits(), inPlace);
    // Bytes that do not decode give a null image, wherever they were to go.
    QVERIFY(StackFile::decodeRange(QByteArray(300, 'x'), { 0, 300 }, region.image(0)).isNull());
}

QTEST_GUILESS_MAIN(TestImageRegion)
#include "tst_imageregion.moc"
