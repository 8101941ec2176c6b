#include "../../bench/procstatus.h"
#include "imageregion.h"
#include "loadtargets.h"
#include "runningthreads.h"
#include "stackfile.h"
#include "stackfilewriter.h"

#include <QtTest>

#include <sys/mman.h>

namespace {

// Whether the kernel faults pages in when asked; before Linux 5.14 it refuses.
bool kernelPopulates()
{
#ifdef MADV_POPULATE_WRITE
    const std::size_t length = 4096;
    void *page = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return false;
    const bool done = madvise(page, length, MADV_POPULATE_WRITE) == 0;
    munmap(page, length);
    return done;
#else
    return false;
#endif
}

} // namespace

// The one block of memory that the timed load decodes a stack's images into.
class TestImageRegion : public QObject {
    Q_OBJECT
private slots:
    void slotsAreSeparateImagesOfTheRegionSize();
    void unusableSizesGiveAnEmptyRegion_data();
    void unusableSizesGiveAnEmptyRegion();
    void anImageOutlivesItsRegion();
    void theBlockIsInMemoryWhenMade_data();
    void theBlockIsInMemoryWhenMade();
    void aFileClaimingMoreImagesGetsSlotsForThoseItHolds();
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
    // Four such lines would fit in memory, but QImage takes no line that long.
    QTest::newRow("wider than QImage takes") << QSize(70000000, 1) << 4;
}

void TestImageRegion::unusableSizesGiveAnEmptyRegion()
{
    QFETCH(QSize, size);
    QFETCH(int, count);
    const qint64 mappedBefore = statusKiB("VmSize:");
    {
        const ImageRegion region(size, count);
        QVERIFY(region.isEmpty());
        QCOMPARE(region.count(), 0);
        QVERIFY(region.image(0).isNull());
    }
    // Nothing stays mapped for images that could not be made (1 GiB here if
    // the wide lines were).
    QVERIFY2(statusKiB("VmSize:") - mappedBefore < 64 * 1024,
        qPrintable(QStringLiteral("%1 KiB more mapped").arg(statusKiB("VmSize:") - mappedBefore)));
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

void TestImageRegion::theBlockIsInMemoryWhenMade_data()
{
    QTest::addColumn<int>("images"); // of 4 MiB each
    QTest::addColumn<int>("leastMiB");
    QTest::addColumn<int>("mostMiB");
    QTest::newRow("16 images: all of it") << 16 << 63 << 80;
    // Beyond 256 MiB the slots come in as they are written.
    QTest::newRow("80 images: the first 256 MiB") << 80 << 255 << 290;
}

// Nothing has been written to the images, and the pages are there; no thread
// of the region's own runs.
void TestImageRegion::theBlockIsInMemoryWhenMade()
{
    QFETCH(int, images);
    QFETCH(int, leastMiB);
    QFETCH(int, mostMiB);
    if (!kernelPopulates())
        QSKIP("this kernel does not populate on request (MADV_POPULATE_WRITE, Linux 5.14)");
    const qsizetype threadsBefore = runningThreads();
    const qint64 before = statusKiB("VmRSS:");
    const ImageRegion region(QSize(1024, 1024), images);
    const qint64 grownMiB = (statusKiB("VmRSS:") - before) / 1024;
    QVERIFY(!region.isEmpty());
    QVERIFY2(grownMiB >= leastMiB && grownMiB <= mostMiB,
        qPrintable(QStringLiteral("%1 MiB resident").arg(grownMiB)));
    QCOMPARE(runningThreads(), threadsBefore);
}

// The header claims 2000 images; the file holds three, one range of bytes
// that are not JPEG and one too short for any JPEG, then empty ranges.
void TestImageRegion::aFileClaimingMoreImagesGetsSlotsForThoseItHolds()
{
    StackFileContents stack = makeTestStack(3, false);
    stack.jpegs << QByteArray(300, 'x') << QByteArray("\xff\xd8") + QByteArray(40, 'y');
    stack.imageCount = 2000;
    stack.offsets = jpegOffsets(stack.jpegs);
    const qint64 end = stack.offsets.last() + stack.jpegs.last().size();
    while (stack.offsets.size() < 2000)
        stack.offsets.append(end);
    const QByteArray file = writeStackFile(stack);
    StackInfo info;
    const StackFile::Layout layout = StackFile::readLayout(file, info);
    QVERIFY2(layout.ok, qPrintable(layout.error));
    QCOMPARE(layout.imageCount, 2000);
    QVector<StackFile::ByteRange> ranges;
    for (int j = 0; j < layout.imageCount; ++j)
        ranges.append(layout.range(j));

    LoadTargets targets = makeLoadTargets(file, ranges, QSize(32, 24));
    // And one for the copy of the first image that the stack widget keeps.
    QCOMPARE(targets.region.count(), 4);
    QVERIFY(targets.referenceCopy.constBits() == targets.region.image(3).constBits());
    QCOMPARE(targets.images.size(), 2000);
    for (int j = 0; j < 2000; ++j)
        QCOMPARE(targets.images.at(j).isNull(), j >= 3);
    for (int j = 0; j < 3; ++j) {
        const QImage image
            = StackFile::decodeRange(file, ranges.at(j), std::exchange(targets.images[j], {}));
        QCOMPARE(image, StackFile::decodeRange(stack.jpegs.at(j), { 0, stack.jpegs.at(j).size() }));
        QVERIFY(image.constBits() == targets.region.image(j).constBits());
    }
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
