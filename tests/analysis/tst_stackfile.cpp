/*
 * Exercises the stack file reader on files built by a test writer, so each case changes one field
 * of a known good stack and checks what readLayout, scanHeader, the decode functions and open make
 * of it. readLayout fills a StackInfo passed by reference and returns a Layout whose ranges locate
 * each JPEG. scanHeader reads the header fields alone and returns the first word. Numbers are
 * judged against the C library's sscanf in the C locale, which is set once before any test.
 * Refused files must still leave info and layout in a state where every later call yields nothing.
 */
#include "hostilefiles.h"
#include "stackfile.h"
#include "stackfilewriter.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

using namespace StackFile;

namespace {

// Keeps the StackInfo that readLayout fills through its reference argument next to the Layout it
// returns.
struct ReadStack {
    StackInfo info;
    Layout layout;
};

ReadStack readStack(const QByteArray &file)
{
    ReadStack read;
    read.layout = readLayout(file, read.info);
    return read;
}

// Runs the header scan on exactly these bytes in a buffer of their own size,
// so that the sanitizer sees any read past them.
QByteArray scanExactly(const QByteArray &bytes, StackInfo &info)
{
    std::vector<char> copy(bytes.constBegin(), bytes.constEnd());
    return scanHeader(copy.data(), qsizetype(copy.size()), info);
}

// Compares only fields read from the header text; z positions, offsets and file size come from the
// index or from the file, so a header-only scan can be held against a full read.
void compareHeaders(const StackInfo &actual, const StackInfo &expected)
{
    QCOMPARE(actual.slideName, expected.slideName);
    QCOMPARE(actual.headerText3, expected.headerText3);
    QCOMPARE(actual.headerWord4, expected.headerWord4);
    QCOMPARE(actual.cameraName, expected.cameraName);
    QCOMPARE(actual.opticsName, expected.opticsName);
    QCOMPARE(actual.imageCount, expected.imageCount);
    QCOMPARE(actual.xPos, expected.xPos);
    QCOMPARE(actual.yPos, expected.yPos);
    QCOMPARE(actual.objective, expected.objective);
    QCOMPARE(actual.optivar, expected.optivar);
    QCOMPARE(actual.numAperture, expected.numAperture);
    QCOMPARE(actual.pixResX, expected.pixResX);
    QCOMPARE(actual.pixResY, expected.pixResY);
    QCOMPARE(actual.headerPair, expected.headerPair);
}

// Mean colour distance small enough for JPEG rounding, large enough to tell
// the test images apart.
bool looksAlike(const QImage &a, const QImage &b)
{
    // A size mismatch or a null image never counts as alike; both images are converted so that
    // pixel() returns comparable RGB values.
    if (a.size() != b.size() || a.isNull())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 difference = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            difference += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q))
                + qAbs(qBlue(p) - qBlue(q));
        }
    }
    // The mean per pixel of the summed channel differences must stay under 24, so every channel
    // off by 8 gives exactly 24 and fails; the division is integral, so a true mean of 23.9
    // passes.
    return difference / (x.width() * x.height()) < 24;
}

// One row per token, named by it.
void addTokenRows(std::initializer_list<const char *> tokens)
{
    // Each token is both the row's name and its data, so a failure names the token.
    QTest::addColumn<QByteArray>("token");
    for (const char *token : tokens)
        QTest::newRow(token) << QByteArray(token);
}

QByteArray readDataFile(const QString &name)
{
    QFile file(QStringLiteral(ZELVA_TEST_DATA_DIR "/") + name);
    // A missing data file gives an empty array, which otherEncoders reports with the file's name.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

class TstStackFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void records();
    void fortyImageStack_data();
    void fortyImageStack();
    void neighborImages();
    void headerFields_data();
    void headerFields();
    void lineFourSixthWord_data();
    void lineFourSixthWord();
    void overlongWordsAreCut_data();
    void overlongWordsAreCut();
    void decimalNumbers_data();
    void decimalNumbers();
    void integers_data();
    void integers();
    void headerBlock();
    void indexLines_data();
    void indexLines();
    void imageFollowedByOtherBytes();
    void otherEncoders_data();
    void otherEncoders();
    void refusedFiles_data();
    void refusedFiles();
    void openTakesRegularFilesOnly_data();
    void openTakesRegularFilesOnly();
};

void TstStackFile::initTestCase()
{
    // The C library is the reference for number syntax; read it in the C
    // locale, as the reader does.
    std::setlocale(LC_NUMERIC, "C");
}

void TstStackFile::records()
{
    const IntegerPair origin;
    QCOMPARE(origin.first, 0);
    QCOMPARE(origin.second, 0);
    const IntegerPair pair(3, -4);
    QCOMPARE(pair.first, 3);
    QCOMPARE(pair.second, -4);

    const StackInfo fresh;
    // value() returns the fallback -1 only for a missing index, so a fresh StackInfo already holds
    // one zero z position and one zero offset, the same lone entry that refused files leave
    // behind.
    QCOMPARE(fresh.zPositions.value(0, -1.0f), 0.0f);
    QCOMPARE(fresh.imageOffsets.value(0, -1), 0);
    QCOMPARE(fresh.imageCount, 0);
    QCOMPARE(fresh.fileSize, 0);
    QVERIFY(fresh.slideName.isEmpty());

    StackInfo original;
    original.zPositions = { 1.0f, 2.0f, 0.0f };
    original.imageOffsets = { 0, 100, 0 };
    StackInfo copy = original;
    // A copy shares its data until it is written to; the writes below must detach the copy and
    // leave the original's values intact.
    QCOMPARE(copy.zPositions.constData(), original.zPositions.constData());
    copy.zPositions[0] = 9.0f;
    copy.imageOffsets[1] = 7;
    QCOMPARE(original.zPositions, QVector<float>({ 1.0f, 2.0f, 0.0f }));
    QCOMPARE(original.imageOffsets, QVector<int>({ 0, 100, 0 }));
    QCOMPARE(copy.zPositions.at(0), 9.0f);
}

void TstStackFile::fortyImageStack_data()
{
    QTest::addColumn<QByteArray>("firstWord");
    QTest::addColumn<bool>("neighbors");

    QTest::newRow("plain first word") << QByteArray("STACK") << false;
    // A leading capital N marks a stack with neighbour images.
    QTest::newRow("neighbour marker N") << QByteArray("NSTACK") << true;
    QTest::newRow("lower-case n is no marker") << QByteArray("nstack") << false;
}

void TstStackFile::fortyImageStack()
{
    QFETCH(QByteArray, firstWord);
    QFETCH(bool, neighbors);

    StackFileContents contents = makeTestStack(40, neighbors);
    contents.firstWord = firstWord;
    const QByteArray file = writeStackFile(contents);
    const QByteArray header = writeStackHeader(contents);
    // A neighbour stack indexes eight more images after its 40, one index line each.
    const int m = neighbors ? 48 : 40;

    StackInfo info;
    const Layout layout = readLayout(file, info);
    QVERIFY2(layout.ok, qPrintable(layout.error));
    QVERIFY(layout.error.isEmpty());
    QCOMPARE(layout.hasNeighbors, neighbors);
    QCOMPARE(layout.imageCount, 40);
    QCOMPARE(layout.indexLines, m);
    QCOMPARE(info.fileSize, int(file.size()));
    // The vectors hold one entry past the index, a zero z position and a zero offset.
    QCOMPARE(info.zPositions.size(), m + 1);
    QCOMPARE(info.imageOffsets.size(), m + 1);
    QCOMPARE(info.zPositions.last(), 0.0f);
    QCOMPARE(info.imageOffsets.last(), 0);

    // The image data is the JPEGs and nothing else.
    qsizetype imageBytes = 0;
    for (const QByteArray &jpeg : contents.jpegs)
        imageBytes += jpeg.size();
    QCOMPARE(layout.imageDataStart, file.size() - imageBytes);
    // This is a lower bound: the header plus at least four bytes for each index line.
    QVERIFY(layout.imageDataStart > header.size() + m * 4);

    qsizetype position = layout.imageDataStart;
    // Ranges must follow each other from imageDataStart with no gap, each exactly as long as its
    // JPEG; position tracks where the next one should begin.
    for (int j = 0; j < m; ++j) {
        QCOMPARE(info.zPositions.at(j), contents.zPositions.at(j));
        const ByteRange range = layout.range(j);
        QCOMPARE(range.begin, position);
        QCOMPARE(range.length, contents.jpegs.at(j).size());
        position += range.length;
    }
    QCOMPARE(position, file.size()); // image m - 1 runs to the end of the file

    const ByteRange last = layout.range(39);
    QCOMPARE(layout.imageDataStart + layout.endOfStackData, last.begin + last.length);
    // Without neighbours the stack data ends with the file; with them it ends at offset 40, where
    // the first neighbour image begins.
    QCOMPARE(layout.endOfStackData,
        neighbors ? info.imageOffsets.at(40) : int(file.size() - layout.imageDataStart));
    // Indexes outside 0 to m - 1 give an empty range rather than failing.
    QCOMPARE(layout.range(m).length, 0);
    QCOMPARE(layout.range(-1).length, 0);

    // For 40 images the preview is image 19, and image 20 must not pass for it, which also shows
    // that looksAlike tells neighbouring test images apart.
    QCOMPARE(previewIndex(40), 19);
    QVERIFY(looksAlike(decodePreview(file, layout), makeTestImage(19)));
    QVERIFY(!looksAlike(decodePreview(file, layout), makeTestImage(20)));
    QVERIFY(looksAlike(decodeImage(file, layout, 39), makeTestImage(39)));
}

void TstStackFile::neighborImages()
{
    const QByteArray file = writeStackFile(makeTestStack(40, true));
    StackInfo info;
    const Layout layout = readLayout(file, info);
    QVERIFY(layout.ok);
    const QImage preview = decodePreview(file, layout);
    const QVector<QImage> images = decodeNeighbors(file, layout, preview);
    // Nine images: the eight neighbours, images 40 to 47, followed by the preview that was passed
    // in.
    QCOMPARE(images.size(), 9);
    for (int k = 0; k < 8; ++k)
        QVERIFY2(looksAlike(images.at(k), makeTestImage(40 + k)), qPrintable(QString::number(k)));
    // The last entry equals the given preview exactly, not merely alike.
    QCOMPARE(images.at(8), preview);
    QVERIFY(looksAlike(images.at(8), makeTestImage(19)));

    const QByteArray plain = writeStackFile(makeTestStack(40, false));
    StackInfo plainInfo;
    const Layout plainLayout = readLayout(plain, plainInfo);
    // A stack without neighbours yields an empty list.
    QVERIFY(decodeNeighbors(plain, plainLayout, decodePreview(plain, plainLayout)).isEmpty());
}

void TstStackFile::headerFields_data()
{
    QTest::addColumn<QByteArray>("lineEnd");

    QTest::newRow("line feed") << QByteArray("\n");
    QTest::newRow("carriage return and line feed") << QByteArray("\r\n");
    QTest::newRow("blanks and a tab before the line feed") << QByteArray(" \t\n");
}

void TstStackFile::headerFields()
{
    QFETCH(QByteArray, lineEnd);

    StackFileContents contents = makeTestStack(4, false);
    contents.lineEnd = lineEnd;
    contents.line4Rest = "a\tb  c d";
    const QByteArray file = writeStackFile(contents);

    const ReadStack read = readStack(file);
    QVERIFY2(read.layout.ok, qPrintable(read.layout.error));
    QCOMPARE(read.layout.range(3).length, contents.jpegs.at(3).size());
    QVERIFY(looksAlike(decodeImage(file, read.layout, 3), makeTestImage(3)));

    StackInfo expected;
    expected.slideName = "R1234";
    expected.headerText3 = "zelva-test";
    expected.headerWord4 = "word4";
    expected.cameraName = "TestCam";
    expected.opticsName = "TestOptics";
    expected.imageCount = 4;
    expected.objective = 40.0f;
    expected.optivar = 1.25f;
    expected.numAperture = 0.95f;
    expected.headerPair = IntegerPair(1360, 1024);
    expected.pixResX = 0.16f;
    expected.pixResY = 0.17f;
    expected.xPos = 123456.0f;
    expected.yPos = 65432.0f;
    compareHeaders(read.info, expected);

    StackInfo scanned;
    // The header scan alone must read the same fields and return the first word it found.
    QCOMPARE(scanExactly(file, scanned), QByteArray("STACK"));
    compareHeaders(scanned, expected);
}

void TstStackFile::lineFourSixthWord_data()
{
    QTest::addColumn<QByteArray>("sixthWord");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<float>("objective");

    QTest::newRow("a number: taken for the objective") << QByteArray("2.5") << true << 2.5f;
    QTest::newRow("a word: the scan ends there") << QByteArray("extra") << false << 0.0f;
}

void TstStackFile::lineFourSixthWord()
{
    QFETCH(QByteArray, sixthWord);
    QFETCH(bool, ok);
    QFETCH(float, objective);

    // With one token too many every later field takes its neighbour's token;
    // the numeric optics name and the y position "2" let the scan still end
    // on a valid image count.
    StackFileContents contents = makeTestStack(2, false);
    contents.headerLines = { "STACK", "R1", "t", "w1 w2 w3 w4 w5 " + sixthWord, "40 1.25 0.95",
        "Cam", "7", "1360 1024 0.16 0.17", "1000 2", "2" };
    const QByteArray file = writeStackFile(contents);
    const ReadStack read = readStack(file);

    QCOMPARE(read.info.headerWord4, QString("w1"));
    QCOMPARE(read.info.objective, objective);
    QCOMPARE(read.layout.ok, ok);
    // A word where the objective belongs stops the scan; the error quotes it, and the fields after
    // it keep their defaults.
    if (!ok) {
        QVERIFY(read.layout.error.contains("\"extra\""));
        QCOMPARE(read.info.optivar, 0.0f);
        QVERIFY(read.info.cameraName.isEmpty());
        return;
    }
    // Shifted by one, optivar takes 40, the camera name takes the aperture's 0.95, the optics name
    // takes "Cam", and the pair takes 7 and 1360.
    QCOMPARE(read.info.optivar, 40.0f);
    QCOMPARE(read.info.cameraName, QString("0.95"));
    QCOMPARE(read.info.opticsName, QString("Cam"));
    QCOMPARE(read.info.headerPair, IntegerPair(7, 1360));
    QCOMPARE(read.info.yPos, 1000.0f);
    QCOMPARE(read.info.imageCount, 2);
    // The index is found by line ends, not by tokens.
    QCOMPARE(read.layout.range(0).length, contents.jpegs.at(0).size());
    QVERIFY(looksAlike(decodePreview(file, read.layout), makeTestImage(0)));
}

void TstStackFile::overlongWordsAreCut_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("limit");

    QTest::newRow("first word") << 1 << 63;
    QTest::newRow("slide name") << 2 << 7;
    QTest::newRow("line 3") << 3 << 63;
    QTest::newRow("first word of line 4") << 4 << 31;
    QTest::newRow("camera name") << 6 << 63;
    QTest::newRow("optics name") << 7 << 31;
}

void TstStackFile::overlongWordsAreCut()
{
    QFETCH(int, line);
    QFETCH(int, limit);

    QByteArray word;
    // Cycling through the alphabet makes the kept prefix differ from any shifted cut; the word
    // runs 20 characters past the limit.
    for (int i = 0; i < limit + 20; ++i)
        word += char('A' + i % 26);
    StackFileContents contents = makeTestStack(2, false);
    switch (line) {
    case 1:
        contents.firstWord = word;
        break;
    case 2:
        contents.slideName = word;
        break;
    case 3:
        contents.headerText3 = word;
        break;
    case 4:
        contents.headerWord4 = word;
        break;
    case 6:
        contents.cameraName = word;
        break;
    case 7:
        contents.opticsName = word;
        break;
    }
    const QByteArray file = writeStackFile(contents);
    StackInfo info;
    const QByteArray firstWord = scanExactly(file, info);
    const Layout layout = readLayout(file, info);
    QVERIFY2(layout.ok, qPrintable(layout.error));

    const QString cut = QString::fromLatin1(word.left(limit));
    const QString fields[] = { QString::fromLatin1(firstWord), info.slideName, info.headerText3,
        info.headerWord4, {}, info.cameraName, info.opticsName };
    QCOMPARE(fields[line - 1], cut);
    // The rest of the long word is skipped, so the next fields are unchanged.
    QCOMPARE(info.headerWord4, line == 4 ? cut : QString("word4"));
    QCOMPARE(info.opticsName, line == 7 ? cut : QString("TestOptics"));
    // The image count and the objective come after every tested word, so they show that the scan
    // stayed in step.
    QCOMPARE(info.imageCount, 2);
    QCOMPARE(info.objective, 40.0f);
}

void TstStackFile::decimalNumbers_data()
{
    addTokenRows({ "12.5", "-3", "+.5e-2", "1.e5", "7E2", "1e", "1e+", "100ergs", "1.5.5", ".", "-",
        ".e3", "inf", "-INFINITY", "infinit", "nan", "nan(12)", "0x1.8p3", "0x", "0X1P", "0xp3",
        "0x.p", "0xep", "0x.", "1e400", "1,5", "abc",
        "0000000000000000000000000000000000000000000000000000000000001" });
}

// The C library's sscanf is the reference: the y position is the last
// decimal number of the header, so nothing after it can disturb it.
void TstStackFile::decimalNumbers()
{
    QFETCH(QByteArray, token);

    // Both sides start at -7 so that a token that does not convert can be told from one that does;
    // sscanf leaves the value untouched when it fails.
    float expected = -7.0f;
    const bool converts = std::sscanf(token.constData(), "%f", &expected) == 1;
    StackFileContents contents = makeTestStack(2, false);
    QByteArray header = writeStackHeader(contents);
    // Only the y position changes; the header holds the x and y positions as "123456 65432".
    header.replace("123456 65432", "123456 " + token);
    StackInfo info;
    info.yPos = -7.0f;
    scanExactly(header, info);

    QCOMPARE(info.xPos, 123456.0f);
    if (!converts) {
        QCOMPARE(info.yPos, -7.0f);
    } else if (std::isnan(expected)) {
        QVERIFY(std::isnan(info.yPos));
    } else {
        QCOMPARE(info.yPos, expected);
    }
}

void TstStackFile::integers_data()
{
    addTokenRows({ "40", "-12", "+7", "0x28", "0X1f", "050", "08", "0789", "0x", "0xg", "-0x10",
        "00x1", "-", "+", "--1", "1e5", "x", "2147483648", "99999999999", "-99999999999",
        "99999999999999999999" });
}

// The image count ends the header, so it takes the token alone.
void TstStackFile::integers()
{
    QFETCH(QByteArray, token);

    int expected = -7;
    // %i takes a base prefix as strtol does with base 0: "0x28" and "050" both give 40, and "08"
    // reads 0 and stops at the 8.
    const bool converts = std::sscanf(token.constData(), "%i", &expected) == 1;
    StackFileContents contents = makeTestStack(2, false);
    // A one-digit count keeps the header's last two bytes known, so they can be swapped for the
    // token.
    contents.imageCount = 0;
    QByteArray header = writeStackHeader(contents);
    header.chop(2); // "0\n"
    header += token + "\n";
    StackInfo info;
    info.imageCount = -7;
    scanExactly(header, info);
    // When sscanf fails, the reader must leave the preset -7 as well.
    QCOMPARE(info.imageCount, converts ? expected : -7);
}

void TstStackFile::headerBlock()
{
    // The main window scans only the first 500 bytes of a file.
    const StackFileContents contents = makeTestStack(40, true);
    const QByteArray file = writeStackFile(contents);
    StackInfo whole;
    QVERIFY(readLayout(file, whole).ok);
    StackInfo block;
    // A block cut from a neighbour stack still yields every header field but no index, so only the
    // lone z position remains.
    QCOMPARE(scanExactly(file.left(HeaderBlockSize), block), QByteArray("NSTACK"));
    compareHeaders(block, whole);
    QCOMPARE(block.zPositions.size(), 1);

    // A header longer than the block keeps the fields past the block's end.
    StackFileContents longHeader = contents;
    longHeader.headerText3 = QByteArray(60, 't');
    // A 400-byte camera name pushes the optics name and the count past the block, while the name
    // itself is cut to 63 characters.
    longHeader.cameraName = QByteArray(400, 'c');
    StackInfo cut;
    scanExactly(writeStackFile(longHeader).left(HeaderBlockSize), cut);
    QCOMPARE(cut.headerWord4, QString("word4"));
    QCOMPARE(cut.cameraName, QString(63, 'c'));
    QVERIFY(cut.opticsName.isEmpty());
    QCOMPARE(cut.imageCount, 0);

    // The block may end in the middle of a word.
    StackInfo midWord;
    // Two bytes end inside the first word, so no field after it is set, and an empty input gives
    // an empty first word.
    scanExactly(file.left(2), midWord);
    QCOMPARE(midWord.slideName, QString());
    QCOMPARE(scanExactly(QByteArray(), midWord), QByteArray());
}

void TstStackFile::indexLines_data()
{
    QTest::addColumn<QVector<QByteArray>>("lines"); // "@1", "@2": offsets of images 1 and 2

    QTest::newRow("a line without numbers")
        << QVector<QByteArray> { "no numbers here", "25.5 @1", "30 @2 and a comment" };
    // Whitespace in sscanf's format skips line ends, so an empty line reads its z position and
    // offset from the lines after it.
    QTest::newRow("empty lines take the numbers of the lines after")
        << QVector<QByteArray> { "", "7.5", "8 @2" };
    QTest::newRow("a number but no offset") << QVector<QByteArray> { "0 0", "12.5 x", "-3 @2" };
    QTest::newRow("tabs, carriage returns and signs")
        << QVector<QByteArray> { "\t-1.5e1\t+0\r", " 2 @1 \r", "3\t@2\r" };
}

// Each index line reads what sscanf("%f %i \n") reads at its start, even where
// that runs over the line end.
void TstStackFile::indexLines()
{
    QFETCH(QVector<QByteArray>, lines);

    StackFileContents contents = makeTestStack(3, false);
    const QVector<qint64> offsets = jpegOffsets(contents.jpegs);
    for (QByteArray &line : lines) {
        line.replace("@1", QByteArray::number(offsets.at(1)));
        line.replace("@2", QByteArray::number(offsets.at(2)));
    }
    contents.indexLines = lines;
    const QByteArray file = writeStackFile(contents);
    const ReadStack read = readStack(file);
    QVERIFY2(read.layout.ok, qPrintable(read.layout.error));

    // Replays sscanf from each line start, then moves to the byte after the next line feed.
    qsizetype lineStart = writeStackHeader(contents).size();
    for (int j = 0; j < 3; ++j) {
        float z = 0.0f;
        int offset = 0;
        std::sscanf(file.constData() + lineStart, "%f %i \n", &z, &offset);
        QCOMPARE(read.info.zPositions.at(j), z);
        QCOMPARE(read.info.imageOffsets.at(j), offset);
        lineStart = file.indexOf('\n', lineStart) + 1;
    }
    // Image data starts right after the line feed of the third index line.
    QCOMPARE(read.layout.imageDataStart, lineStart);
    QCOMPARE(read.info.zPositions.at(3), 0.0f);
    QVERIFY(looksAlike(decodeImage(file, read.layout, 2), makeTestImage(2)));
}

void TstStackFile::imageFollowedByOtherBytes()
{
    // Image 0 (the preview of a two-image stack) is followed by bytes that are
    // no JPEG at all; its range ends where they begin.
    StackFileContents contents = makeTestStack(2, false);
    // Image 1 is 300 0xFF bytes followed by text, so it decodes to nothing, while image 0 still
    // decodes.
    contents.jpegs[1] = QByteArray(300, '\xff') + QByteArray("not a picture");
    const QByteArray file = writeStackFile(contents);
    const ReadStack read = readStack(file);
    QVERIFY(read.layout.ok);
    QVERIFY(looksAlike(decodePreview(file, read.layout), makeTestImage(0)));
    QVERIFY(decodeImage(file, read.layout, 1).isNull());

    // Ranges that leave the file decode to nothing.
    QVERIFY(decodeRange(file, { read.layout.range(0).begin, 0 }).isNull());
    QVERIFY(decodeRange(file, { file.size() - 4, 8 }).isNull());
    QVERIFY(decodeRange(file, { -1, 10 }).isNull());
}

void TstStackFile::otherEncoders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("grey");

    QTest::newRow("grey, cjpeg") << "grey-8x8-cjpeg.jpg" << QSize(8, 8) << true;
    QTest::newRow("colour 4:2:0, ImageMagick")
        << "colour-16x16-magick.jpg" << QSize(16, 16) << false;
    QTest::newRow("colour progressive, cjpeg")
        << "colour-16x16-progressive-cjpeg.jpg" << QSize(16, 16) << false;
    QTest::newRow("colour with restart markers, cjpeg")
        << "colour-16x16-restart-cjpeg.jpg" << QSize(16, 16) << false;
}

void TstStackFile::otherEncoders()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, grey);

    const QByteArray jpeg = readDataFile(name);
    QVERIFY2(!jpeg.isEmpty(), qPrintable(name));
    StackFileContents contents;
    // The same file three times, so each image has its own offset but the same bytes.
    contents.jpegs = { jpeg, jpeg, jpeg };
    const QByteArray file = writeStackFile(contents);
    const ReadStack read = readStack(file);
    QVERIFY(read.layout.ok);

    for (int j = 0; j < 3; ++j) {
        const QImage image = decodeImage(file, read.layout, j);
        QCOMPARE(image.size(), size);
        if (grey) {
            // Grey files stay one channel; the processing makes them RGB32.
            QCOMPARE(image.format(), QImage::Format_Grayscale8);
            // The grey file is dark near the top and light near the bottom; the colour files are
            // blue at the left and red at the right.
            QVERIFY(qGray(image.pixel(4, 0)) < 64);
            QVERIFY(qGray(image.pixel(4, 7)) > 192);
        } else {
            const QRgb left = image.pixel(2, 8), right = image.pixel(13, 8);
            QVERIFY(qBlue(left) > 192 && qRed(left) < 64);
            QVERIFY(qRed(right) > 192 && qBlue(right) < 64);
        }
    }
}

void TstStackFile::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");

    const StackFileContents good = makeTestStack(4, false);
    const QByteArray goodFile = writeStackFile(good);
    const QByteArray header = writeStackHeader(good);
    // The last JPEG's offset plus its size, so imageData + 1 is the first offset past the image
    // data.
    const qint64 imageData = jpegOffsets(good.jpegs).last() + good.jpegs.last().size();

    QTest::newRow("empty file") << QByteArray() << "ends inside the stack header";
    QTest::newRow("cut inside the header")
        << header.left(header.size() / 2) << "ends inside the stack header";
    // Removing the final byte drops the tenth line end.
    QTest::newRow("cut before the tenth line end")
        << header.chopped(1) << "ends inside the stack header";
    QTest::newRow("cut inside the index")
        << goodFile.left(header.size() + 12) << "ends inside the image index";

    const auto withCount = [&](int count) {
        StackFileContents c = good;
        c.imageCount = count;
        return writeStackFile(c);
    };
    QTest::newRow("count 0") << withCount(0) << "says 0 images";
    QTest::newRow("count 1") << withCount(1) << "says 1 image,";
    QTest::newRow("count negative") << withCount(-5) << "says -5 images";
    // 2000000000 index lines cannot fit in the file, so it is the index, not the count, that is
    // refused.
    QTest::newRow("count larger than the file")
        << withCount(2000000000) << "ends inside the image index";
    // With neighbours the line count would pass the top of int, and the reader must still report a
    // short index.
    QTest::newRow("count at the top of int, with neighbours") << [&] {
        StackFileContents c = good;
        c.firstWord = "NSTACK";
        c.imageCount = 2147483647;
        return writeStackFile(c);
    }() << "ends inside the image index";
    QTest::newRow("no number for the count") << [&] {
        QByteArray h = header;
        h.replace("\n4\n", "\nfour\n");
        return h + goodFile.mid(header.size());
    }() << "\"four\" where a number belongs";
    // "inline" begins with "inf", which a number parser could take as infinity; the whole word
    // must be refused.
    QTest::newRow("a word that begins like a number") << [&] {
        QByteArray h = header;
        h.replace(" 0.16 ", " inline ");
        return h + goodFile.mid(header.size());
    }() << "\"inline\" where a number belongs";

    const auto withOffsets = [&](const QVector<qint64> &offsets) {
        StackFileContents c = good;
        c.offsets = offsets;
        return writeStackFile(c);
    };
    QTest::newRow("offset negative")
        << withOffsets({ 0, -10, 400, 500 }) << "image 2 a negative offset";
    QTest::newRow("offsets decreasing")
        << withOffsets({ 0, 600, 500, 700 }) << "image 3 before image 2";
    QTest::newRow("offset past the end")
        << withOffsets({ 0, 10, 20, imageData + 1 }) << "image 4 past the end";
    // 4000000000 does not fit in an int; only the image number is checked.
    QTest::newRow("offset far past the end")
        << withOffsets({ 0, 10, 4000000000LL, 30 }) << "image 3";
}

void TstStackFile::refusedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);

    StackInfo info;
    const Layout layout = readLayout(file, info);
    QVERIFY(!layout.ok);
    QVERIFY2(layout.error.contains(reason), qPrintable(layout.error));
    // Every refusal reads as a sentence beginning with "the ".
    QVERIFY(layout.error.startsWith("the "));
    // Even a refused file records its size and leaves a single z position, an empty range and
    // nothing to decode.
    QCOMPARE(info.fileSize, int(file.size()));
    QCOMPARE(info.zPositions.size(), 1);
    QCOMPARE(layout.range(0).length, 0);
    QVERIFY(decodePreview(file, layout).isNull());
    QVERIFY(decodeNeighbors(file, layout, QImage()).isEmpty());
}

void TstStackFile::openTakesRegularFilesOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("problem");

    const QString notRegular = QStringLiteral("it is not a regular file");
    // problem is the text that open must leave in its out argument: empty on success and for a
    // missing file, a reason otherwise.
    QTest::newRow("stack file") << "stack" << true << QString();
    QTest::newRow("missing: nothing to say") << "missing" << false << QString();
    QTest::newRow("FIFO") << "fifo" << false << notRegular;
    QTest::newRow("folder") << "folder" << false << notRegular;
    QTest::newRow("link to a device") << "device" << false << notRegular;
    QTest::newRow("as large as the reader takes") << "largest" << true << QString();
    QTest::newRow("one byte larger: refused unread")
        << "too large" << false << QStringLiteral("the file is too large for a stack file");
}

void TstStackFile::openTakesRegularFilesOnly()
{
    QFETCH(QString, kind);
    QFETCH(bool, opened);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("R1 2 3"));
    std::unique_ptr<FifoGuard> fifo;
    if (kind == QLatin1String("stack"))
        QVERIFY(writeStackFileTo(path, makeTestStack(2, false)));
    if (kind == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoGuard>(path);
        QVERIFY(fifo->made());
    }
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    if (kind == QLatin1String("device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    if (kind == QLatin1String("largest"))
        QVERIFY(makeSparseFile(path, MaxFileSize));
    if (kind == QLatin1String("too large"))
        QVERIFY(makeSparseFile(path, MaxFileSize + 1));
    // Watches the file from here on, so the test can tell whether open read it before deciding.
    ReadWatch reads(path);

    QFile file;
    // A preset text shows whether open writes its problem argument at all; every row expects it to
    // be replaced.
    QString said = QStringLiteral("unchanged");
    QCOMPARE(StackFile::open(file, path, &said), opened);
    QCOMPARE(said, problem);
    QCOMPARE(file.isOpen(), opened);
    // open must not have waited for a writer on the FIFO.
    if (fifo)
        QVERIFY2(!fifo->releasedAReader(), "waited for a writer");
    if (reads.watching())
        QVERIFY2(!reads.wasRead(), "read before it was taken");
    if (kind == QLatin1String("stack"))
        QCOMPARE(file.readAll(), TestFiles::readFile(path));
    if (kind == QLatin1String("largest"))
        QCOMPARE(file.size(), MaxFileSize);
}

QTEST_GUILESS_MAIN(TstStackFile)
#include "tst_stackfile.moc"
