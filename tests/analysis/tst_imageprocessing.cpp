#include "imagememory.h"
#include "imageprocessing.h"
#include "stretchsearch.h"

#include <QBuffer>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSet>
#include <QtTest>

#include <algorithm>

namespace {

// A run of equal pixels: how many, and their colour.
using Group = QPair<int, QRgb>;

// One image row made of the groups in order; the histograms only count
// pixels, so a strip is enough to place the stretch bounds exactly.
QImage strip(const QList<Group> &groups)
{
    int width = 0;
    for (const Group &g : groups)
        width += g.first;
    QImage image(width, 1, QImage::Format_RGB32);
    auto *line = reinterpret_cast<quint32 *>(image.scanLine(0));
    for (const Group &g : groups)
        for (int i = 0; i < g.first; ++i)
            *line++ = g.second;
    return image;
}

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The stored word, alpha included (QImage::pixel() masks alpha in for RGB32).
quint32 word(const QImage &image, int x, int y = 0)
{
    return reinterpret_cast<const quint32 *>(image.constScanLine(y))[x];
}

// Distinct words with alpha values other than 255, as an image with an alpha
// buffer may hold.
QImage patterned(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = quint32(x * 0x01020304u + y * 0x40302010u);
    }
    return image;
}

constexpr QRgb opaque(int r, int g, int b)
{
    return qRgb(r, g, b);
}

// The pixel rule written out step by step, one pixel at a time;
// processImage() gets there through lookup tables.
void processByTheRule(QImage &image, const DisplaySettings &s)
{
    int histogram[3][256] = {};
    int low[3] = {}, range[3] = { 1, 1, 1 };
    if (s.contrast == 1) {
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const quint32 p = word(image, x, y);
                ++histogram[0][(p >> 16) & 0xff];
                ++histogram[1][(p >> 8) & 0xff];
                ++histogram[2][p & 0xff];
            }
        }
        for (int c = 0; c < 3; ++c) {
            int high = 0;
            for (int level = 1; level < 256 && low[c] == 0; ++level)
                low[c] = histogram[c][level] > 50 ? level : 0;
            for (int level = 255; level >= 0 && high == 0; --level)
                high = histogram[c][level] > 50 ? level : 0;
            range[c] = high == low[c] ? 1 : high - low[c];
        }
    }
    if (s.neutral())
        return;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const quint32 p = word(image, x, y);
            int v[3] = { int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff) };
            if (s.contrast == 1)
                for (int c = 0; c < 3; ++c)
                    v[c] = (v[c] - low[c]) * 255 / range[c];
            if (s.channel >= 1 && s.channel <= 3) {
                const int chosen = v[s.channel - 1];
                v[0] = v[1] = v[2] = chosen;
            }
            if (s.brightness != 100) {
                const float factor = float(s.brightness) / 100.0f;
                for (int &c : v)
                    c = int(std::clamp(float(c) * factor, -1000.0f, 1000.0f));
            }
            for (int &c : v)
                c = std::clamp(c, 0, 255);
            for (int c = 0; c < 3; ++c)
                if (s.filter >= 1 && s.filter <= 3 && c != s.filter - 1)
                    v[c] = int(v[c] * 0.8);
            if (s.invert == 1)
                for (int &c : v)
                    c = 255 - c;
            reinterpret_cast<quint32 *>(image.scanLine(y))[x]
                = 0xff000000u | quint32(v[0] << 16) | quint32(v[1] << 8) | quint32(v[2]);
        }
    }
}

// Half the pixels take any word, alpha included; the other half share four
// colours, common enough in a large image to bound the stretch.
QImage mixed(int width, int height, quint32 seed)
{
    const quint32 common[] = { 0x10e01428u, 0x80283cd2u, 0xff9b9b00u, 0x00ff0afau };
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = state & 0x100u ? state : common[state >> 30];
        }
    }
    return image;
}

// A dense middle: every component at levels 100..150, at random.
QImage denseMiddle(quint32 seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    quint32 state = seed;
    const auto level = [&] {
        state = state * 1664525u + 1013904223u;
        return 100 + int((state >> 8) % 51);
    };
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = opaque(level(), level(), level());
    }
    return image;
}

// So many pixels whose component has the level.
struct Tail {
    int component; // 0 red, 1 green, 2 blue
    int level;
    int pixels;
};

// The image with each tail's pixels placed at random from row firstRow on,
// no two tails on the same component of one pixel.
QImage withTails(QImage image, const QList<Tail> &tails, quint32 seed, int firstRow)
{
    quint32 state = seed;
    QSet<int> taken[3];
    const int rows = image.height() - firstRow;
    for (const Tail &tail : tails) {
        for (int placed = 0; placed < tail.pixels;) {
            state = state * 1664525u + 1013904223u;
            const int at = int((state >> 4) % quint32(image.width() * rows));
            if (taken[tail.component].contains(at))
                continue;
            taken[tail.component].insert(at);
            auto *pixel = reinterpret_cast<quint32 *>(image.scanLine(firstRow + at / image.width()))
                + at % image.width();
            const int shift = 16 - 8 * tail.component;
            *pixel = (*pixel & ~(0xffu << shift)) | quint32(tail.level) << shift;
            ++placed;
        }
    }
    return image;
}

// Every level outside 100..150 of each component in at most 50 pixels.
QList<Tail> sparseTails()
{
    QList<Tail> tails;
    for (int component = 0; component < 3; ++component)
        for (int level = 1; level < 256; ++level)
            if (level < 100 || level > 150)
                tails.append({ component, level, (level * 7 + component) % 50 + 1 });
    return tails;
}

} // namespace

Q_DECLARE_METATYPE(DisplaySettings)

class TestImageProcessing : public QObject {
    Q_OBJECT
private slots:
    void neutralLeavesWordsAndFormat();
    void anySettingWritesOpaqueAlpha_data();
    void anySettingWritesOpaqueAlpha();
    void settingsOnOneColour_data();
    void settingsOnOneColour();
    void contrastStretch_data();
    void contrastStretch();
    void greyJpegIsProcessedAsRgb();
    void nullImageStaysNull();
    void withoutMemoryAnImageIsLeftUnprocessed_data();
    void withoutMemoryAnImageIsLeftUnprocessed();
    void stretchBoundsRule_data();
    void stretchBoundsRule();
    void tablesFollowThePixelRule_data();
    void tablesFollowThePixelRule();
    void stretchCountsEveryPixel_data();
    void stretchCountsEveryPixel();
};

void TestImageProcessing::neutralLeavesWordsAndFormat()
{
    const QImage original = patterned(7, 5);
    QImage image = original;
    image.detach();
    processImage(image, DisplaySettings { 100, 0, 0, 0, 0 });

    QCOMPARE(image.format(), QImage::Format_RGB32);
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            QCOMPARE(word(image, x, y), word(original, x, y));
}

void TestImageProcessing::anySettingWritesOpaqueAlpha_data()
{
    // Settings that select nothing still count as set: alpha is written, the
    // colours are kept.
    QTest::addColumn<DisplaySettings>("settings");
    QTest::addColumn<bool>("keepsColours");
    QTest::newRow("contrast") << DisplaySettings { 100, 0, 1, 0, 0 } << false;
    QTest::newRow("channel red") << DisplaySettings { 100, 1, 0, 0, 0 } << false;
    QTest::newRow("channel out of range") << DisplaySettings { 100, 7, 0, 0, 0 } << true;
    QTest::newRow("brightness 99") << DisplaySettings { 99, 0, 0, 0, 0 } << false;
    QTest::newRow("filter green") << DisplaySettings { 100, 0, 0, 2, 0 } << false;
    QTest::newRow("filter out of range") << DisplaySettings { 100, 0, 0, -1, 0 } << true;
    QTest::newRow("invert") << DisplaySettings { 100, 0, 0, 0, 1 } << false;
}

void TestImageProcessing::anySettingWritesOpaqueAlpha()
{
    QFETCH(DisplaySettings, settings);
    QFETCH(bool, keepsColours);
    const QImage original = patterned(9, 8);
    QImage image = original.copy();
    processImage(image, settings);

    bool coloursKept = true;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QCOMPARE(word(image, x, y) >> 24, 0xffu);
            coloursKept &= (word(image, x, y) & 0xffffffu) == (word(original, x, y) & 0xffffffu);
        }
    }
    QCOMPARE(coloursKept, keepsColours);
}

void TestImageProcessing::settingsOnOneColour_data()
{
    // Contrast off throughout: each row checks one step of the pixel rule on
    // a colour whose result is worked out by hand.
    QTest::addColumn<DisplaySettings>("settings");
    QTest::addColumn<QRgb>("input");
    QTest::addColumn<QRgb>("expected");

    QTest::newRow("brightness 150 saturates 200")
        << DisplaySettings { 150, 0, 0, 0, 0 } << opaque(200, 100, 0) << opaque(255, 150, 0);
    QTest::newRow("brightness 20 takes 255 to 51")
        << DisplaySettings { 20, 0, 0, 0, 0 } << opaque(255, 100, 7) << opaque(51, 20, 1);
    QTest::newRow("brightness beyond the slider")
        << DisplaySettings { 300, 0, 0, 0, 0 } << opaque(50, 100, 0) << opaque(150, 255, 0);
    QTest::newRow("negative brightness clamps to black")
        << DisplaySettings { -50, 0, 0, 0, 0 } << opaque(50, 100, 255) << opaque(0, 0, 0);
    // 53/100 in single precision lies below 0.53 (double gives 53); the
    // single-precision product 100 * 0.29f rounds up to 29 (double gives 28).
    QTest::newRow("brightness factor in single precision")
        << DisplaySettings { 53, 0, 0, 0, 0 } << opaque(100, 200, 0) << opaque(52, 105, 0);
    QTest::newRow("brightness product in single precision")
        << DisplaySettings { 29, 0, 0, 0, 0 } << opaque(100, 200, 0) << opaque(29, 58, 0);

    QTest::newRow("channel red") << DisplaySettings { 100, 1, 0, 0, 0 } << opaque(10, 20, 30)
                                 << opaque(10, 10, 10);
    QTest::newRow("channel green")
        << DisplaySettings { 100, 2, 0, 0, 0 } << opaque(10, 20, 30) << opaque(20, 20, 20);
    QTest::newRow("channel blue") << DisplaySettings { 100, 3, 0, 0, 0 } << opaque(10, 20, 30)
                                  << opaque(30, 30, 30);

    QTest::newRow("filter red on white")
        << DisplaySettings { 100, 0, 0, 1, 0 } << opaque(255, 255, 255) << opaque(255, 204, 204);
    QTest::newRow("filter green on white")
        << DisplaySettings { 100, 0, 0, 2, 0 } << opaque(255, 255, 255) << opaque(204, 255, 204);
    QTest::newRow("filter blue on white")
        << DisplaySettings { 100, 0, 0, 3, 0 } << opaque(255, 255, 255) << opaque(204, 204, 255);
    QTest::newRow("filter truncates")
        << DisplaySettings { 100, 0, 0, 1, 0 } << opaque(9, 7, 1) << opaque(9, 5, 0);
    QTest::newRow("filter red and invert on white")
        << DisplaySettings { 100, 0, 0, 1, 1 } << opaque(255, 255, 255) << opaque(0, 51, 51);
    QTest::newRow("invert") << DisplaySettings { 100, 0, 0, 0, 1 } << opaque(10, 20, 30)
                            << opaque(245, 235, 225);

    // The order of the steps: brightness and its clamp before the filter
    // (filter first would give 102), channel before brightness.
    QTest::newRow("brightness before filter")
        << DisplaySettings { 50, 0, 0, 1, 0 } << opaque(255, 255, 255) << opaque(127, 101, 101);
    QTest::newRow("all but contrast")
        << DisplaySettings { 150, 1, 0, 1, 1 } << opaque(200, 0, 90) << opaque(0, 51, 51);
}

void TestImageProcessing::settingsOnOneColour()
{
    QFETCH(DisplaySettings, settings);
    QFETCH(QRgb, input);
    QFETCH(QRgb, expected);
    QImage image = filled(3, 2, input);
    processImage(image, settings);

    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(QColor(QRgb(word(image, x, y))), QColor(expected));
}

void TestImageProcessing::contrastStretch_data()
{
    // Pixels are checked at the index of the first pixel of a group.
    QTest::addColumn<QList<Group>>("groups");
    QTest::addColumn<DisplaySettings>("settings");
    QTest::addColumn<QList<int>>("probes");
    QTest::addColumn<QList<QRgb>>("expected");

    const DisplaySettings stretchOnly { 100, 0, 1, 0, 0 };

    QTest::newRow("uniform image above the threshold turns black")
        << QList<Group> { { 51, opaque(40, 128, 250) } } << stretchOnly << QList<int> { 0 }
        << QList<QRgb> { opaque(0, 0, 0) };
    QTest::newRow("50 pixels set no bound: non-zero levels saturate")
        << QList<Group> { { 50, opaque(0, 1, 77) } } << stretchOnly << QList<int> { 0 }
        << QList<QRgb> { opaque(0, 255, 255) };
    QTest::newRow("50 pixels of one level among others set no bound")
        << QList<Group> { { 50, opaque(9, 9, 9) }, { 51, opaque(30, 30, 30) } } << stretchOnly
        << QList<int> { 0, 50 } << QList<QRgb> { opaque(0, 0, 0), opaque(0, 0, 0) };
    QTest::newRow("only level 0 above the threshold")
        << QList<Group> { { 60, opaque(0, 0, 0) }, { 4, opaque(3, 0, 1) } } << stretchOnly
        << QList<int> { 0, 60 } << QList<QRgb> { opaque(0, 0, 0), opaque(255, 0, 255) };
    // Level 0 is well populated but the low bound is the next such level.
    QTest::newRow("level 0 never sets the low bound")
        << QList<Group> { { 51, opaque(0, 0, 0) }, { 51, opaque(100, 100, 100) },
               { 51, opaque(200, 200, 200) }, { 5, opaque(150, 150, 150) } }
        << stretchOnly << QList<int> { 0, 51, 102, 153 }
        << QList<QRgb> { opaque(0, 0, 0), opaque(0, 0, 0), opaque(255, 255, 255),
               opaque(127, 127, 127) };
    QTest::newRow("components stretch independently")
        << QList<Group> { { 51, opaque(10, 100, 0) }, { 51, opaque(200, 150, 60) },
               { 8, opaque(105, 140, 61) } }
        << stretchOnly << QList<int> { 0, 51, 102 }
        << QList<QRgb> { opaque(0, 0, 0), opaque(255, 255, 0), opaque(127, 204, 255) };

    // lo 10, hi 200: 250 stretches to 322 and is only clamped after the
    // brightness, so it comes out as 161, not 127.
    const QList<Group> lo10hi200 { { 51, opaque(10, 10, 10) }, { 51, opaque(200, 200, 200) },
        { 1, opaque(250, 250, 250) }, { 7, opaque(100, 100, 100) } };
    QTest::newRow("stretch beyond 255 clamped after brightness")
        << lo10hi200 << DisplaySettings { 50, 0, 1, 0, 0 } << QList<int> { 0, 51, 102, 103 }
        << QList<QRgb> { opaque(0, 0, 0), opaque(127, 127, 127), opaque(161, 161, 161),
               opaque(60, 60, 60) };
    QTest::newRow("brightness 100 still clamps the stretch")
        << lo10hi200 << stretchOnly << QList<int> { 0, 51, 102, 103 }
        << QList<QRgb> { opaque(0, 0, 0), opaque(255, 255, 255), opaque(255, 255, 255),
               opaque(120, 120, 120) };
    // (5 - 10) * 255 / 190 is -6 when truncated toward zero (-7 if floored);
    // a negative brightness makes the sign visible.
    QTest::newRow("stretch below the low bound truncates toward zero")
        << QList<Group> { { 51, opaque(10, 10, 10) }, { 51, opaque(200, 200, 200) },
               { 1, opaque(5, 5, 5) } }
        << DisplaySettings { -100, 0, 1, 0, 0 } << QList<int> { 102 }
        << QList<QRgb> { opaque(6, 6, 6) };

    // Green runs 20..220; red and blue are uniform, and their own stretch
    // would make everything black or white.
    QTest::newRow("channel green copies the stretched green")
        << QList<Group> { { 51, opaque(50, 20, 7) }, { 51, opaque(50, 220, 7) },
               { 8, opaque(50, 120, 7) } }
        << DisplaySettings { 100, 2, 1, 0, 0 } << QList<int> { 0, 51, 102 }
        << QList<QRgb> { opaque(0, 0, 0), opaque(255, 255, 255), opaque(127, 127, 127) };
}

void TestImageProcessing::contrastStretch()
{
    QFETCH(QList<Group>, groups);
    QFETCH(DisplaySettings, settings);
    QFETCH(QList<int>, probes);
    QFETCH(QList<QRgb>, expected);
    QImage image = strip(groups);
    processImage(image, settings);

    for (int i = 0; i < probes.size(); ++i) {
        const QRgb got = word(image, probes[i]);
        QCOMPARE(got >> 24, 0xffu);
        QCOMPARE(QColor(got), QColor(expected[i]));
    }
}

void TestImageProcessing::greyJpegIsProcessedAsRgb()
{
    QImage source(32, 16, QImage::Format_Grayscale8);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.scanLine(y)[x] = uchar(x * 8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(source.save(&buffer, "JPEG", 95));

    QImage decoded;
    QVERIFY(decoded.loadFromData(bytes, "JPEG"));
    QCOMPARE(decoded.format(), QImage::Format_Grayscale8);

    QImage image = decoded;
    processImage(image, DisplaySettings { 100, 0, 0, 0, 1 });
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.size(), decoded.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int inverted = 255 - decoded.constScanLine(y)[x];
            QCOMPARE(word(image, x, y), 0xff000000u | qRgb(inverted, inverted, inverted));
        }
    }

    // Nothing to do: the decoded image is left as it came.
    QImage untouched = decoded;
    processImage(untouched, DisplaySettings { 100, 0, 0, 0, 0 });
    QCOMPARE(untouched.format(), QImage::Format_Grayscale8);
}

void TestImageProcessing::nullImageStaysNull()
{
    QImage image;
    processImage(image, DisplaySettings { 50, 1, 1, 1, 1 });
    QVERIFY(image.isNull());
}

// Under an address-space limit the copy that gives a shared image pixels of
// its own, or the conversion of a grey one, finds no memory; the rewrite must
// not write through the null image that results. Both rewrite paths: the
// default channel takes the byte look-up where the processor has one.
void TestImageProcessing::withoutMemoryAnImageIsLeftUnprocessed_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<int>("channel");

    QTest::newRow("shared colour image, every channel") << QImage::Format_RGB32 << 0;
    QTest::newRow("shared colour image, green channel") << QImage::Format_RGB32 << 2;
    QTest::newRow("grey image, every channel") << QImage::Format_Grayscale8 << 0;
}

void TestImageProcessing::withoutMemoryAnImageIsLeftUnprocessed()
{
    QFETCH(QImage::Format, format);
    QFETCH(int, channel);
    QImage original(67, 5, QImage::Format_RGB32);
    for (int y = 0; y < original.height(); ++y)
        for (int x = 0; x < original.width(); ++x)
            original.setPixel(x, y, qRgb(x * 3, y * 40, 200 - x));
    original = original.convertToFormat(format);
    const QImage expected = original.copy();
    const DisplaySettings settings { 150, channel, 1, 1, 1 };

    QImage image = original;
    ImageMemory::setAllocationsForTests(0);
    const bool processed = processImage(image, settings);
    ImageMemory::setAllocationsForTests(-1);
    QVERIFY(!processed);
    QCOMPARE(image, expected);
    QCOMPARE(original, expected);

    QVERIFY(processImage(image, settings));
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QVERIFY(image != expected.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(original, expected);
}

using LevelCounts = QList<QPair<int, int>>; // level, pixels

void TestImageProcessing::stretchBoundsRule_data()
{
    QTest::addColumn<LevelCounts>("counts");
    QTest::addColumn<QList<int>>("bounds"); // low, high, range

    QTest::newRow("empty") << LevelCounts {} << QList<int> { 0, 0, 1 };
    QTest::newRow("50 pixels are too few")
        << LevelCounts { { 10, 50 }, { 200, 50 } } << QList<int> { 0, 0, 1 };
    QTest::newRow("51 pixels bound")
        << LevelCounts { { 10, 51 }, { 200, 51 } } << QList<int> { 10, 200, 190 };
    QTest::newRow("level 0 is never the low bound")
        << LevelCounts { { 0, 1000 }, { 5, 100 } } << QList<int> { 5, 5, 1 };
    QTest::newRow("level 0 alone is the high bound")
        << LevelCounts { { 0, 1000 } } << QList<int> { 0, 0, 1 };
    QTest::newRow("full range") << LevelCounts { { 1, 60 }, { 255, 60 } }
                                << QList<int> { 1, 255, 254 };
}

void TestImageProcessing::stretchBoundsRule()
{
    QFETCH(LevelCounts, counts);
    QFETCH(QList<int>, bounds);

    LevelHistogram histogram {};
    for (const auto &[level, pixels] : counts)
        histogram[level] = pixels;
    const StretchBounds actual = stretchBounds(histogram);

    QCOMPARE(QList<int>({ actual.low, actual.high, actual.range }), bounds);
}

void TestImageProcessing::tablesFollowThePixelRule_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");

    // Brightness values at, inside and beyond the slider, one per row; every
    // row runs all channels, filters, contrast and invert, in and out of range.
    for (int brightness : { 100, 20, 53, 200, 0, -30, 1000 })
        QTest::newRow(qPrintable(QStringLiteral("brightness %1").arg(brightness)))
            << brightness << 37 << 23;
    QTest::newRow("50 pixels, too few to bound the stretch") << 150 << 10 << 5;
}

void TestImageProcessing::tablesFollowThePixelRule()
{
    QFETCH(int, brightness);
    QFETCH(int, width);
    QFETCH(int, height);

    const QImage original = mixed(width, height, quint32(brightness + 7));
    for (int channel = -1; channel <= 4; ++channel) {
        for (int filter = -1; filter <= 4; ++filter) {
            for (int contrast : { 0, 1 }) {
                for (int invert : { 0, 1 }) {
                    const DisplaySettings settings { brightness, channel, contrast, filter,
                        invert };
                    QImage actual = original.copy();
                    QImage expected = original.copy();
                    processImage(actual, settings);
                    processByTheRule(expected, settings);
                    QVERIFY2(actual == expected,
                        qPrintable(QStringLiteral("channel %1, contrast %2, filter %3, invert %4")
                                       .arg(channel)
                                       .arg(contrast)
                                       .arg(filter)
                                       .arg(invert)));
                }
            }
        }
    }
}

void TestImageProcessing::stretchCountsEveryPixel_data()
{
    QTest::addColumn<QImage>("image");

    // 262144 pixels of a level give each of the count's four lanes 65536,
    // which a 16-bit count would wrap to 0, too few to bound the stretch.
    QTest::newRow("one level in 262144 pixels") << filled(1024, 256, opaque(5, 130, 250));
    QImage three = filled(1024, 768, opaque(7, 7, 7));
    for (int y = 256; y < 768; ++y)
        std::fill_n(reinterpret_cast<quint32 *>(three.scanLine(y)), 1024,
            y < 512 ? opaque(90, 8, 60) : opaque(200, 9, 61));
    QTest::newRow("three levels of 262144 pixels each") << three;
    QTest::newRow("lines wider than a 16-bit count holds") << filled(131072, 4, opaque(11, 12, 13));
    QTest::newRow("widths that leave a remainder") << mixed(1021, 311, 99u);
    QTest::newRow("one pixel") << filled(1, 1, opaque(200, 100, 50));
    // Pixels whose levels can no longer move a bound are not counted once
    // every component has one; these rows move the bounds after that.
    QTest::newRow("bounds moved late by 51 pixels, not by 50") << withTails(denseMiddle(1u),
        { { 0, 20, 51 }, { 0, 19, 50 }, { 0, 230, 51 }, { 0, 231, 50 }, { 1, 1, 51 },
            { 1, 255, 51 }, { 2, 0, 5000 }, { 2, 2, 50 }, { 2, 99, 51 }, { 2, 151, 51 } },
        7u, 240);
    QTest::newRow("sparse tails everywhere") << withTails(denseMiddle(2u), sparseTails(), 8u, 0);
    QList<Tail> widerBounds = sparseTails();
    widerBounds.append({ { 0, 60, 51 }, { 1, 200, 51 }, { 2, 3, 51 } });
    QTest::newRow("sparse tails and wider bounds late")
        << withTails(denseMiddle(3u), widerBounds, 9u, 400);
    // Sixteen pixels are compared at once; the last fifteen of these lines
    // are left over, and 60 of them carry the low bound of red.
    QImage leftOver = filled(31, 100, opaque(120, 120, 120));
    for (int y = 1; y <= 4; ++y)
        for (int x = 16; x < 31; ++x)
            reinterpret_cast<quint32 *>(leftOver.scanLine(y))[x] = opaque(30, 120, 120);
    QTest::newRow("a bound in the pixels left over at the ends of lines") << leftOver;
    QTest::newRow("a component without a bounding level")
        << withTails(filled(640, 480, opaque(120, 130, 0)),
               { { 2, 5, 50 }, { 2, 6, 50 }, { 2, 255, 50 }, { 0, 4, 51 } }, 10u, 300);
}

void TestImageProcessing::stretchCountsEveryPixel()
{
    QFETCH(QImage, image);

    std::array<LevelHistogram, 3> counts {};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const quint32 p = word(image, x, y);
            ++counts[0][(p >> 16) & 0xff];
            ++counts[1][(p >> 8) & 0xff];
            ++counts[2][p & 0xff];
        }
    QList<int> expected;
    for (int c = 0; c < 3; ++c) {
        const StretchBounds bounds = stretchBounds(counts[c]);
        expected << bounds.low << bounds.high << bounds.range;
    }
    const auto asList = [](const ContrastStretch &stretch) {
        QList<int> list;
        for (const StretchBounds &bounds : stretch)
            list << bounds.low << bounds.high << bounds.range;
        return list;
    };
    QCOMPARE(asList(::contrastStretch(image)), expected);
    // Every kind of byte compares this processor has, not only the fastest.
    using StretchSearch::ByteCompares;
    for (const ByteCompares compares :
        { ByteCompares::Portable, ByteCompares::Sse2, ByteCompares::Avx512 }) {
        if (StretchSearch::available(compares))
            QCOMPARE(asList(StretchSearch::find(image, compares)), expected);
    }
}

QTEST_GUILESS_MAIN(TestImageProcessing)
#include "tst_imageprocessing.moc"
