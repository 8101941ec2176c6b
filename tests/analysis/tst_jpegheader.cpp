/*
 * Checks JpegHeader's reading of the size and frame details a JPEG declares, by walking its
 * markers rather than decoding it. Small helpers build segments byte by byte, so each row of
 * markers_data isolates one rule of the marker walk: skipping by length, fill bytes, standalone
 * markers, and stopping at a scan or at the end of image. Real files and Qt's JPEG reader check
 * that both agree on the size. frameAndFirstScan checks readFrame's progressive flag, component
 * count, sampling factors and first scan. Every call goes through a copy of exactly the input's
 * size.
 */
#include "jpegheader.h"
#include "stackfilewriter.h"
#include "testfiles.h"
#include "truncatedjpeg.h"

#include <QBuffer>
#include <QImageReader>
#include <QTest>

#include <vector>

// The size a JPEG declares, read from its markers without decoding it.
class TestJpegHeader : public QObject {
    Q_OBJECT
private slots:
    void markers_data();
    void markers();
    void agreesWithTheDecoder_data();
    void agreesWithTheDecoder();
    void frameAndFirstScan_data();
    void frameAndFirstScan();
};

namespace {

// The start-of-image marker; every case that expects a size begins with it, and the row without it
// expects none.
const QByteArray soi("\xFF\xD8", 2);

// Writes the low 16 bits of value high byte first, as JPEG stores lengths and dimensions: 300
// gives 0x01 0x2C, 65535 gives 0xFF 0xFF, and anything larger loses its upper bits.
QByteArray bigEndian16(int value)
{
    QByteArray bytes(2, '\0');
    bytes[0] = char(value >> 8);
    bytes[1] = char(value);
    return bytes;
}

QByteArray segment(uchar marker, const QByteArray &payload)
{
    // The length field counts its own two bytes but not the marker, so a 14-byte payload is
    // declared as 16.
    return QByteArray(1, '\xFF') + char(marker) + bigEndian16(int(payload.size()) + 2) + payload;
}

// A frame header of one grey component.
QByteArray frame(int width, int height, uchar marker = 0xC0)
{
    // Height precedes width in the payload, so frame(300, 200) comes back as QSize(300, 200) only
    // if the reader puts them back in width-first order.
    return segment(marker,
        QByteArray(1, '\x08') + bigEndian16(height) + bigEndian16(width)
            + QByteArray("\x01\x01\x11\x00", 4));
}

// A scan header of one component.
QByteArray scan()
{
    return segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6));
}

QByteArray dataFile(const char *name)
{
    return TestFiles::readFile(QStringLiteral(ZELVA_TEST_DATA_DIR "/") + QLatin1String(name));
}

// Scans exactly these bytes, in a buffer of their own size, so that the
// sanitizer sees any read past them.
JpegHeader::Frame frameExactly(const QByteArray &bytes)
{
    // A QByteArray keeps a terminating zero past its size, so a read one byte too far would go
    // unnoticed there; the vector has no such spare byte.
    const std::vector<char> copy(bytes.constBegin(), bytes.constEnd());
    return JpegHeader::readFrame(copy.data(), qsizetype(copy.size()));
}

QSize scanExactly(const QByteArray &bytes)
{
    const std::vector<char> copy(bytes.constBegin(), bytes.constEnd());
    return JpegHeader::declaredSize(copy.data(), qsizetype(copy.size()));
}

} // namespace

void TestJpegHeader::markers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");

    // A default QSize is invalid, (-1, -1); failing rows expect exactly that, not merely some
    // empty size.
    const QSize none;
    const QByteArray app0 = segment(0xE0, QByteArray("JFIF\0\x01\x02\0\0\x01\0\x01\0\0", 14));
    QTest::newRow("a frame header and nothing more") << soi + frame(300, 200) << QSize(300, 200);
    QTest::newRow("after other segments") << soi + app0 + segment(0xDB, QByteArray(65, '\x10'))
            + frame(300, 200) + scan() << QSize(300, 200);
    QTest::newRow("progressive") << soi + frame(17, 9, 0xC2) << QSize(17, 9);
    QTest::newRow("the largest dimensions") << soi + frame(65535, 65535) << QSize(65535, 65535);
    // Its bytes would read as 257 by 257.
    QTest::newRow("a Huffman table is no frame header")
        << soi + segment(0xC4, QByteArray(20, '\x01')) + frame(300, 200) << QSize(300, 200);
    // The comment segment's payload is a complete 4000 by 4000 frame header; the result stays 300
    // by 200 only if segments are skipped by their declared length rather than searched for frame
    // bytes.
    QTest::newRow("a segment holding the bytes of a frame header")
        << soi + segment(0xFE, frame(4000, 4000)) + frame(300, 200) << QSize(300, 200);
    QTest::newRow("fill bytes before a marker")
        << soi + QByteArray(5, '\xFF') + frame(300, 200) << QSize(300, 200);
    // 0xFF followed by zero is no marker, so it and the letters around it must be passed over
    // until the next real marker.
    QTest::newRow("stray bytes and a stuffed zero between segments")
        << soi + app0 + QByteArray("ab\xFF\x00\x63", 5) + frame(300, 200) << QSize(300, 200);
    QTest::newRow("restart and TEM markers carry no length")
        << soi + QByteArray("\xFF\xD0\xFF\x01", 4) + frame(300, 200) << QSize(300, 200);
    QTest::newRow("a length below two skips only itself")
        << soi + QByteArray("\xFF\xE1\x00\x01", 4) + frame(300, 200) << QSize(300, 200);

    QTest::newRow("empty") << QByteArray() << none;
    QTest::newRow("no start of image") << frame(300, 200) << none;
    QTest::newRow("the start of image alone") << soi << none;
    QTest::newRow("cut inside the frame header") << soi + frame(300, 200).left(8) << none;
    QTest::newRow("cut inside a length") << soi + QByteArray("\xFF\xE0\x00", 3) << none;
    // The declared length runs past the buffer, and the good frame header after it is not looked
    // for, so the whole result is invalid.
    QTest::newRow("a length past the end")
        << soi + QByteArray("\xFF\xE0\xFF\xF0", 4) + frame(300, 200) << none;
    // A frame header that comes only after a scan does not count.
    QTest::newRow("a scan before any frame header") << soi + scan() + frame(300, 200) << none;
    QTest::newRow("the end of image before any frame header")
        << soi + QByteArray("\xFF\xD9", 2) + frame(300, 200) << none;
    QTest::newRow("no lines") << soi + frame(300, 0) << none;
    QTest::newRow("no columns") << soi + frame(0, 200) << none;
}

void TestJpegHeader::markers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QCOMPARE(scanExactly(bytes), size);
}

void TestJpegHeader::agreesWithTheDecoder_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray qt = encodeJpeg(makeTestImage(3, 64, 48));
    QTest::newRow("colour, Qt") << qt;
    QTest::newRow("grey, cjpeg") << dataFile("grey-8x8-cjpeg.jpg");
    QTest::newRow("colour 4:2:0, ImageMagick") << dataFile("colour-16x16-magick.jpg");
    QTest::newRow("colour progressive, cjpeg") << dataFile("colour-16x16-progressive-cjpeg.jpg");
    QTest::newRow("colour with restart markers, cjpeg")
        << dataFile("colour-16x16-restart-cjpeg.jpg");
    QTest::newRow("cut after the scan header, declaring 5790 by 5790")
        << truncatedDeclaring(qt, QSize(5790, 5790));
}

void TestJpegHeader::agreesWithTheDecoder()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!bytes.isEmpty());
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // The decoder's reported size is the reference, and it must be valid even for the truncated
    // row.
    const QSize decoderSize = QImageReader(&buffer, "JPEG").size();
    QVERIFY(decoderSize.isValid());
    QCOMPARE(scanExactly(bytes), decoderSize);
}

void TestJpegHeader::frameAndFirstScan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("lumaSampling"); // 10 * horizontal + vertical of the first component
    QTest::addColumn<int>("firstScanComponents");

    const QImage image = makeTestImage(3, 64, 48);
    QTest::newRow("colour 4:2:0, Qt") << encodeJpeg(image) << false << 3 << 22 << 3;
    QTest::newRow("grey, Qt") << encodeJpeg(image.convertToFormat(QImage::Format_Grayscale8))
                              << false << 1 << 11 << 1;
    QTest::newRow("colour progressive, cjpeg")
        << dataFile("colour-16x16-progressive-cjpeg.jpg") << true << 3 << 22 << 3;
    // One scan per component: the decoder keeps every coefficient, as for a
    // progressive file.
    QTest::newRow("a baseline scan of one of three components") << soi
            + segment(0xC0,
                QByteArray(1, '\x08') + bigEndian16(8) + bigEndian16(8)
                    + QByteArray("\x03\x01\x21\x00\x02\x11\x00\x03\x11\x00", 10))
            + scan() << false << 3 << 21 << 1;
    // A frame with no scan after it still gives its details, with firstScanComponents 0.
    QTest::newRow("no scan header") << soi + frame(300, 200, 0xC2) << true << 1 << 11 << 0;
}

void TestJpegHeader::frameAndFirstScan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, progressive);
    QFETCH(int, components);
    QFETCH(int, lumaSampling);
    QFETCH(int, firstScanComponents);
    const JpegHeader::Frame frame = frameExactly(bytes);
    // Every row here has a frame with a size; an empty size means the frame header was not found,
    // and the other fields would mean nothing.
    QVERIFY(!frame.size.isEmpty());
    QCOMPARE(frame.progressive, progressive);
    QCOMPARE(frame.componentCount, components);
    // Sampling factors are packed into one int as 10 * horizontal + vertical: 2 by 2 gives 22, and
    // 2 by 1 gives 21.
    QCOMPARE(10 * frame.components[0].horizontal + frame.components[0].vertical, lumaSampling);
    QCOMPARE(frame.firstScanComponents, firstScanComponents);
}

// Runs the tests under a core application, since nothing here needs a window.
QTEST_GUILESS_MAIN(TestJpegHeader)
#include "tst_jpegheader.moc"
