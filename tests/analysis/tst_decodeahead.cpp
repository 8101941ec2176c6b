/*
 * Checks DecodeAhead against the same JPEG decoder run on each range alone. Each test writes small
 * images back to back into one byte array, with some ranges replaced by bytes that are not JPEG.
 * It then starts the helper on the ranges with optional target images and takes the results by
 * index. The checks cover where the pixels land, the contrast stretch handed back with each image,
 * one take per index, stopping and restarting midway, and an image supplied as already decoded.
 */
#include "decodeahead.h"
#include "imageregion.h"
#include "pinnedcpus.h"
#include "stackfile.h"
#include "stackfilewriter.h"
#include "usablecores.h"

#include <QtTest>

// The helpers that decode the timed load's images ahead of its passes.
class TestDecodeAhead : public QObject {
    Q_OBJECT
private slots:
    void eachImageIsItsRangeDecoded_data();
    void eachImageIsItsRangeDecoded();
    void skippingStoppingOrRestartingMidwayLosesNothing();
    void anImageDecodedBeforeIsNotDecodedAgain_data();
    void anImageDecodedBeforeIsNotDecodedAgain();
};

namespace {

constexpr QSize imageSize(64, 48);

// Images 0 .. count - 1 back to back, with the ranges named in damaged
// filled with bytes that are not JPEG.
struct Bytes {
    QByteArray file;
    QVector<StackFile::ByteRange> ranges;
    QVector<QImage> expected; // null where damaged
};

// Each range starts where the file ended before it. Its expected image is StackFile::decodeRange()
// run on that range's bytes alone, so a take is compared with the same decoder's output rather
// than with the source pixels, which JPEG does not keep exactly.
Bytes imagesInOneFile(int count, const QList<int> &damaged)
{
    Bytes bytes;
    for (int j = 0; j < count; ++j) {
        const QByteArray jpeg = damaged.contains(j)
            ? QByteArray(700, char(j))
            : encodeJpeg(makeTestImage(j, imageSize.width(), imageSize.height()));
        bytes.ranges.append({ bytes.file.size(), jpeg.size() });
        bytes.file += jpeg;
        bytes.expected.append(
            damaged.contains(j) ? QImage() : StackFile::decodeRange(jpeg, { 0, jpeg.size() }));
    }
    return bytes;
}

} // namespace

void TestDecodeAhead::eachImageIsItsRangeDecoded_data()
{
    QTest::addColumn<QString>("targets");
    QTest::addColumn<QList<int>>("damaged");
    QTest::newRow("into the slots of a region") << "region" << QList<int> {};
    QTest::newRow("into images the decoder allocates") << "none" << QList<int> {};
    QTest::newRow("into images shared with others") << "shared" << QList<int> {};
    QTest::newRow("damaged first, middle and last") << "region" << QList<int> { 0, 7, 19 };
}

void TestDecodeAhead::eachImageIsItsRangeDecoded()
{
    QFETCH(QString, targets);
    QFETCH(QList<int>, damaged);
    // Twenty images, so damaged ranges 0, 7 and 19 are the first, a middle and the last.
    const int count = 20;
    const Bytes bytes = imagesInOneFile(count, damaged);
    const ImageRegion region(imageSize, count);
    QVector<QImage> given;
    QVector<QImage> others; // what shared targets share their pixels with
    // Region targets are the region's slots, shared targets share their pixels with an entry of
    // others, and otherwise each target is a null image.
    for (int j = 0; j < count; ++j) {
        if (targets == QLatin1String("region")) {
            given.append(region.image(j));
        } else if (targets == QLatin1String("shared")) {
            others.append(QImage(imageSize, QImage::Format_RGB32));
            others.last().fill(qRgb(j, 2, 3));
            given.append(others.last());
        } else {
            given.append(QImage());
        }
    }

    DecodeAhead ahead;
    ahead.start(bytes.file, bytes.ranges, std::move(given), true);
    for (int j = 0; j < count; ++j) {
        std::optional<ContrastStretch> stretch;
        const QImage image = ahead.take(j, &stretch);
        QCOMPARE(image.isNull(), bytes.expected.at(j).isNull());
        QCOMPARE(image, bytes.expected.at(j));
        // A helper's stretch is the image's own; without helpers there is none.
        if (image.isNull())
            QVERIFY(!stretch);
        if (stretch) {
            const ContrastStretch own = contrastStretch(image);
            for (int c = 0; c < 3; ++c) {
                QCOMPARE(stretch->at(c).low, own.at(c).low);
                QCOMPARE(stretch->at(c).high, own.at(c).high);
                QCOMPARE(stretch->at(c).range, own.at(c).range);
            }
        }
        // Into a region, the image must come back in the slot's own memory, not in a copy.
        if (targets == QLatin1String("region") && !image.isNull())
            QVERIFY(image.constBits() == region.image(j).constBits());
    }
    // Handed over once; nothing outside the ranges.
    QVERIFY(ahead.take(0).isNull());
    QVERIFY(ahead.take(count).isNull());
    QVERIFY(ahead.take(-1).isNull());
    // The bottom-right pixel still holding its fill shows that the decoder wrote into its own
    // pixels, not into those a shared target holds with others.
    for (int j = 0; j < others.size(); ++j)
        QCOMPARE(others.at(j).pixel(imageSize.width() - 1, imageSize.height() - 1), qRgb(j, 2, 3));
}

void TestDecodeAhead::skippingStoppingOrRestartingMidwayLosesNothing()
{
    const int count = 40;
    const Bytes first = imagesInOneFile(count, {});
    const Bytes second = imagesInOneFile(3, { 1 });
    {
        // Destroyed while its helpers are still decoding.
        DecodeAhead ahead;
        ahead.start(first.file, first.ranges, {});
        QCOMPARE(ahead.take(0), first.expected.at(0));
    }
    DecodeAhead ahead;
    ahead.start(first.file, first.ranges, {});
    QCOMPARE(ahead.take(0), first.expected.at(0));
    // Further than the helpers look ahead of the last image taken.
    QCOMPARE(ahead.take(30), first.expected.at(30));
    // After stop() nothing more is handed over, not even the index right after one already taken.
    ahead.stop();
    QVERIFY(ahead.take(31).isNull());
    // A new start after a stop, and one in the middle of a decoding.
    ahead.start(first.file, first.ranges, {});
    // The second start replaces the first while it may still be decoding, so every take must
    // return the second file's images, with damaged range 1 coming back null.
    ahead.start(second.file, second.ranges, {});
    for (int j = 0; j < 3; ++j)
        QCOMPARE(ahead.take(j), second.expected.at(j));
}

void TestDecodeAhead::anImageDecodedBeforeIsNotDecodedAgain_data()
{
    QTest::addColumn<bool>("intoRegion");
    QTest::addColumn<bool>("oneCore");
    QTest::newRow("copied into its slot by a helper") << true << false;
    QTest::newRow("copied into its slot on one core") << true << true;
    QTest::newRow("shared by a helper") << false << false;
    QTest::newRow("shared on one core") << false << true;
}

void TestDecodeAhead::anImageDecodedBeforeIsNotDecodedAgain()
{
    QFETCH(bool, intoRegion);
    QFETCH(bool, oneCore);
    const std::vector<int> cpus = affinityCpus();
    QVERIFY(!cpus.empty());
    // One usable core leaves take() to decode without helpers.
    struct Unpin {
        const std::vector<int> &cpus;
        ~Unpin() { pinThreadTo(cpus); }
    } unpin { cpus };
    if (oneCore)
        QVERIFY(pinThreadTo({ cpus.front() }));

    const int count = 12;
    const int known = 5;
    const Bytes bytes = imagesInOneFile(count, {});
    const ImageRegion region(imageSize, count);
    QVector<QImage> given(count);
    if (intoRegion)
        for (int j = 0; j < count; ++j)
            given[j] = region.image(j);
    // Pixels the bytes do not decode to, so that the test sees which it got.
    QImage decodedBefore(imageSize, QImage::Format_RGB32);
    decodedBefore.fill(qRgb(200, 10, 40));
    decodedBefore.setPixel(3, 4, qRgb(7, 90, 250));
    const QImage original = decodedBefore.copy();

    DecodeAhead ahead;
    // The last argument hands over image known (5) as already decoded, with decodedBefore's
    // pixels, so take() must return exactly those pixels instead of decoding range 5.
    ahead.start(bytes.file, bytes.ranges, std::move(given), true, { known, decodedBefore });
    for (int j = 0; j < count; ++j) {
        std::optional<ContrastStretch> stretch;
        const QImage image = ahead.take(j, &stretch);
        QCOMPARE(image, j == known ? original : bytes.expected.at(j));
        if (stretch)
            QCOMPARE(stretch->at(2).low, contrastStretch(image).at(2).low);
        // With a region, the known image is copied into its slot; without one, it comes back in
        // memory other than the slot's.
        if (j == known)
            QCOMPARE(image.constBits() == region.image(j).constBits(), intoRegion);
    }
    // Copying into a slot must read decodedBefore and never change it.
    QCOMPARE(decodedBefore, original);
}

QTEST_GUILESS_MAIN(TestDecodeAhead)
#include "tst_decodeahead.moc"
