/*
 * Checks the tick lines and labels that Ruler builds for a micrometre scale (from a pixel
 * resolution) and for a pixel scale, and that an ImageWindow paints both under the image. Each
 * test compares scale.ticks (QLine segments) and scale.labels (text plus baseline point) against
 * exact coordinates. Long micrometre ticks start higher, at y = 495, so longTickXs picks them by
 * their top end. The window test grabs the painted widget and samples single pixels with dark().
 */
#include "tst_imagewindow_fixture.h"

#include "ruler.h"

#include <limits>

// The micrometre and pixel ruler under the image.
class TestImageWindowRuler : public QObject {
    Q_OBJECT

    static QList<int> longTickXs(const Ruler::Scale &scale, int top)
    {
        // Short ticks start lower than `top`, so only ticks reaching up to that row are collected,
        // in the order Ruler produced them.
        QList<int> xs;
        for (const QLine &tick : scale.ticks)
            if (tick.y1() == top)
                xs << tick.x1();
        return xs;
    }
    // A pixel counts as drawn when its grey level is below 80 of 255, which tolerates antialiased
    // or light backgrounds.
    static bool dark(const QImage &shot, int x, int y) { return qGray(shot.pixel(x, y)) < 80; }

private slots:
    void halfAMicrometrePerPixelTicksEveryTwoPixels()
    {
        // At 0.5 µm per pixel one micrometre spans 2 px, so from x = 10 to x = 650 there are 640 /
        // 2 + 1 = 321 ticks.
        const Ruler::Scale scale = Ruler::micrometreScale(0.5f);
        QCOMPARE(scale.ticks.size(), 321);
        // The first tick is a long one (top 495), and the second, one micrometre on at x = 12, is
        // a short one (top 500).
        QCOMPARE(scale.ticks.first(), QLine(10, 495, 10, 505));
        QCOMPARE(scale.ticks.at(1), QLine(12, 500, 12, 505));
        QCOMPARE(scale.ticks.last(), QLine(650, 495, 650, 505));
        const QList<int> longTicks = longTickXs(scale, 495);
        // Long ticks come every 10 µm = 20 px: 640 / 20 + 1 = 33, at x = 10, 30, 50 and so on.
        QCOMPARE(longTicks.size(), 33);
        QCOMPARE(longTicks.mid(0, 3), QList<int>({ 10, 30, 50 }));
        // Labels come every 20 µm = 40 px: 640 / 40 + 1 = 17, the last reading 16 × 20 = 320; each
        // baseline sits 2 px right of its tick (10 → 12, 50 → 52).
        QCOMPARE(scale.labels.size(), 17);
        QCOMPARE(scale.labels.at(0).text, QStringLiteral("0"));
        QCOMPARE(scale.labels.at(0).baseline, QPoint(12, 500));
        QCOMPARE(scale.labels.at(1).text, QStringLiteral("20"));
        QCOMPARE(scale.labels.at(1).baseline, QPoint(52, 500));
        QCOMPARE(scale.labels.at(2).baseline, QPoint(92, 500));
        QCOMPARE(scale.labels.last().text, QStringLiteral("320"));
    }

    void micrometreScaleAlwaysEnds_data()
    {
        QTest::addColumn<float>("pixRes");
        QTest::addColumn<int>("ticks");
        // A resolution of zero, a negative one or NaN must still end after the first tick instead
        // of looping.
        QTest::newRow("zero: infinite step") << 0.0f << 1;
        QTest::newRow("negative") << -0.5f << 1;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 1;
        // The step no longer moves the position on: the tick limit ends it.
        QTest::newRow("huge") << 1e30f << Ruler::maxMicrometreTicks;
    }

    void micrometreScaleAlwaysEnds()
    {
        QFETCH(float, pixRes);
        QFETCH(int, ticks);
        const Ruler::Scale scale = Ruler::micrometreScale(pixRes);
        // The limit is an upper bound, because the huge resolution may stop before reaching
        // maxMicrometreTicks.
        QVERIFY(scale.ticks.size() <= ticks);
        QCOMPARE(scale.ticks.first(), QLine(10, 495, 10, 505));
        QCOMPARE(scale.labels.first().text, QStringLiteral("0"));
        // Only the degenerate rows pin the count to exactly one tick at x = 10.
        if (ticks == 1)
            QCOMPARE(scale.ticks.size(), 1);
    }

    void pixelScaleHas65Ticks()
    {
        // The pixel scale steps every 10 px from 10 to 650: 640 / 10 + 1 = 65 ticks, hanging down
        // from y = 505.
        const Ruler::Scale scale = Ruler::pixelScale();
        QCOMPARE(scale.ticks.size(), 65);
        QCOMPARE(scale.ticks.first(), QLine(10, 505, 10, 515));
        QCOMPARE(scale.ticks.at(1), QLine(20, 505, 20, 510));
        QCOMPARE(scale.ticks.last(), QLine(650, 505, 650, 510));
        QList<int> longTicks;
        for (const QLine &tick : scale.ticks)
            if (tick.y2() == 515)
                longTicks << tick.x1() - 10;
        // Long pixel ticks reach y = 515 every 50 px; the short ones stop at 510.
        QCOMPARE(longTicks,
            QList<int>({ 0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600 }));
        QStringList labels;
        for (const Ruler::Label &label : scale.labels) {
            labels << label.text;
            // Each label's x is its value plus 12, e.g. "100" at x = 112, 2 px right of its tick
            // at 110.
            QCOMPARE(label.baseline, QPoint(label.text.toInt() + 12, 520));
        }
        QCOMPARE(labels, QStringList({ "0", "100", "200", "300", "400", "500", "600" }));
    }

    void theWindowPaintsTheRulerUnderTheImage()
    {
        WindowPtr window(new ImageWindow);
        // The resolution is set before grab() so the painted micrometre scale uses 0.5 µm per
        // pixel.
        window->pixResX = 0.5f;
        const QImage shot = window->grab().toImage();
        QVERIFY(dark(shot, 300, 505)); // base line
        // x = 655 lies past the last tick at 650, so the base line must end there.
        QVERIFY(!dark(shot, 660 - 5, 505));
        // Between the labels 20 (from x = 52) and 40 (from x = 92).
        QVERIFY(dark(shot, 70, 496)); // long micrometre tick at 30 µm
        // x = 72 is 31 µm (10 + 2 × 31); its short tick starts at y = 500, so row 496 stays blank.
        QVERIFY(!dark(shot, 72, 496)); // the short one at 31 µm does not reach up there
        QVERIFY(dark(shot, 72, 502));
        QVERIFY(!dark(shot, 73, 502)); // nothing between two ticks
        // The long pixel tick at 50 sits at x = 10 + 50 = 60 and reaches y = 515.
        QVERIFY(dark(shot, 60, 513)); // long pixel tick at 50
        QVERIFY(!dark(shot, 70, 513)); // short one at 60 ends at 510
    }
};

QTEST_MAIN(TestImageWindowRuler)
#include "tst_imagewindow_ruler.moc"
