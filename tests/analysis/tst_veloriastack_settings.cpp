/*
 * Tests how VeloriaStack stores added images, applies its display settings and resets itself. Each
 * test builds a stack, adds uniform images through `addImage` or the host header's
 * `addUniformImages`, then reads its public fields and pixels through `pixelAt`. The first image
 * added becomes the unprocessed reference. `images`, `markLayers`, `displayPixmaps`, `dirty`,
 * `marksWithin` and `marksPerImage` grow together, one entry per image. Setters reprocess the
 * stored images from that reference. `clearStack` and `settingsDone` reset the per-stack state and
 * settings, but keep the fields checked near the end of `clearStackTurnsContrastOnAndResets`.
 */
#include "veloriastack_testhost.h"

#include <QSignalSpy>

// A preview image whose colours survive neutral settings unchanged and change
// in a known way under the brightness setting.
static const QRgb preview = qRgb(100, 50, 20);

class TestVeloriaStackSettings : public QObject {
    Q_OBJECT
private slots:
    void addImageKeepsFirstAsReference();
    void theReferenceIsCopiedIntoATargetThatFits_data();
    void theReferenceIsCopiedIntoATargetThatFits();
    void setBrightnessTwiceStartsFromReference();
    void settersOnEmptyStackOnlyStore();
    void restoreDefaultsLeavesContrastOff();
    void clearStackTurnsContrastOnAndResets();
    void settingsDoneEmitsBeforeReset();
    void layersAreBlackAfterAClear_data();
    void layersAreBlackAfterAClear();
    void displayImageBounds_data();
    void displayImageBounds();
};

void TestVeloriaStackSettings::addImageKeepsFirstAsReference()
{
    VeloriaStack stack(nullptr, "veloriaStack");
    QCOMPARE(stack.objectName(), QStringLiteral("veloriaStack"));
    QImage first = uniformImage(preview, QSize(64, 48));
    // The settings passed with the first image halve every channel, so (100,50,20) is stored as
    // (50,25,10). The second image, added with no settings given, is also halved from (20,40,60)
    // to (10,20,30).
    stack.addImage(first, 50, 0, false, 0, false);
    QImage second = uniformImage(qRgb(20, 40, 60), QSize(64, 48));
    stack.addImage(second);

    QCOMPARE(stack.imageSize, IntegerPair(64, 48));
    // The counting box centre is half the image size: 64/2 = 32 and 48/2 = 24.
    QCOMPARE(stack.cboxCenter, IntegerPair(32, 24));
    // The reference is the first image as it came, the stored one processed in place.
    QCOMPARE(pixelAt(stack.referenceImage, 5, 5), preview);
    QCOMPARE(pixelAt(stack.images.at(0), 5, 5), qRgb(50, 25, 10));
    // The caller's own image is changed too, because `addImage` processes the image it is handed
    // rather than a copy of its pixels.
    QCOMPARE(pixelAt(first, 5, 5), qRgb(50, 25, 10));
    QCOMPARE(pixelAt(stack.images.at(1), 5, 5), qRgb(10, 20, 30));
    QCOMPARE(stack.currentIndex, 1);
    QCOMPARE(stack.images.size(), 2);
    QCOMPARE(stack.markLayers.size(), 2);
    QCOMPARE(stack.displayPixmaps.size(), 2);
    QCOMPARE(stack.marksWithin, QList<bool>({ false, false }));
    QCOMPARE(stack.marksPerImage, QList<int>({ 0, 0 }));
    // Image 0 was shown when it was added, image 1 is shown now; both are clean.
    QCOMPARE(stack.dirty, QList<bool>({ false, false }));
    // Each new mark layer starts black in RGB32, the same format the layers-after-a-clear test
    // compares against.
    QCOMPARE(pixelAt(stack.markLayers.at(1), 30, 30), qRgb(0, 0, 0));
    QCOMPARE(stack.markLayers.at(1).format(), QImage::Format_RGB32);
}

// Only the first row, a sole-owned RGB32 target of exactly 64x48, should receive the reference.
// The other rows differ in size, format or sharing, or give no target at all.
void TestVeloriaStackSettings::theReferenceIsCopiedIntoATargetThatFits_data()
{
    QTest::addColumn<QSize>("targetSize");
    QTest::addColumn<QImage::Format>("targetFormat");
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<bool>("intoTarget");
    QTest::newRow("the image's size") << QSize(64, 48) << QImage::Format_RGB32 << false << true;
    QTest::newRow("another size") << QSize(48, 64) << QImage::Format_RGB32 << false << false;
    QTest::newRow("another format") << QSize(64, 48) << QImage::Format_ARGB32 << false << false;
    QTest::newRow("held elsewhere too") << QSize(64, 48) << QImage::Format_RGB32 << true << false;
    QTest::newRow("none") << QSize() << QImage::Format_RGB32 << false << false;
}

void TestVeloriaStackSettings::theReferenceIsCopiedIntoATargetThatFits()
{
    QFETCH(QSize, targetSize);
    QFETCH(QImage::Format, targetFormat);
    QFETCH(bool, heldElsewhere);
    QFETCH(bool, intoTarget);
    const QRgb targetColour = qRgb(1, 2, 3);
    // A default QImage is null, which is the "none" row's target.
    QImage target;
    if (targetSize.isValid()) {
        target = QImage(targetSize, targetFormat);
        target.fill(targetColour);
    }
    // Copying the target makes `elsewhere` share its pixel data, so the stack no longer owns that
    // buffer alone.
    const QImage elsewhere = heldElsewhere ? target : QImage();
    // The buffer address is read before the move; `constBits` does not detach, so it names the
    // buffer the stack will receive.
    const uchar *targetBits = target.constBits();
    VeloriaStack stack(nullptr, "veloriaStack");
    stack.setReferenceTarget(std::move(target));
    // The load sets it before the stack of the settings is cleared.
    stack.clearStack();
    QImage first = uniformImage(preview, QSize(64, 48));
    stack.addImage(first, 50, 0, false, 0, false);

    QCOMPARE(pixelAt(stack.referenceImage, 5, 5), preview);
    QCOMPARE(stack.referenceImage.size(), QSize(64, 48));
    QCOMPARE(pixelAt(stack.images.at(0), 5, 5), qRgb(50, 25, 10));
    // For the "none" row `targetBits` is null, so the left side is false. In the other rows it is
    // true only when the reference really lives in the target's buffer.
    QCOMPARE(targetBits && stack.referenceImage.constBits() == targetBits, intoTarget);
    if (heldElsewhere)
        QCOMPARE(pixelAt(elsewhere, 5, 5), targetColour);
}

void TestVeloriaStackSettings::setBrightnessTwiceStartsFromReference()
{
    VeloriaStack stack(nullptr, "veloriaStack");
    stack.restoreDefaults();
    QImage image = uniformImage(preview);
    stack.addImage(image);

    // 150 scales (100,50,20) up to (150,75,30).
    stack.setBrightness(150);
    QCOMPARE(pixelAt(stack.images.at(0), 7, 7), qRgb(150, 75, 30));
    // The second call must start again from the reference and not from the already-brightened
    // image. Otherwise 50 would give (75,37,15) instead of (50,25,10).
    stack.setBrightness(50);
    QCOMPARE(pixelAt(stack.images.at(0), 7, 7), qRgb(50, 25, 10));
    QCOMPARE(pixelAt(stack.displayPixmaps.at(0), 7, 7), qRgb(50, 25, 10));
    QCOMPARE(stack.brightness, 50);
    // The reference itself stays unprocessed.
    QCOMPARE(pixelAt(stack.referenceImage, 7, 7), preview);

    // Inversion comes after brightness: 255-50 = 205, 255-25 = 230, 255-10 = 245.
    stack.setInvert(true);
    QCOMPARE(pixelAt(stack.images.at(0), 7, 7), qRgb(205, 230, 245));
}

// With no images, setters only record their values; `currentIndex` stays at -1.
void TestVeloriaStackSettings::settersOnEmptyStackOnlyStore()
{
    VeloriaStack stack(nullptr, "veloriaStack");
    stack.setBrightness(40);
    stack.setChannel(2);
    // The bool settings are stored as ints, so false reads back as 0 and true as 1.
    stack.setContrast(false);
    stack.setFilter(3);
    stack.setInvert(true);
    QCOMPARE(stack.brightness, 40);
    QCOMPARE(stack.channel, 2);
    QCOMPARE(stack.contrast, 0);
    QCOMPARE(stack.filter, 3);
    QCOMPARE(stack.invert, 1);
    QVERIFY(stack.images.isEmpty());
    QCOMPARE(stack.currentIndex, -1);
}

void TestVeloriaStackSettings::restoreDefaultsLeavesContrastOff()
{
    VeloriaStack stack(nullptr, "veloriaStack");
    // Non-default values first, so that every field checked below really changed.
    stack.setDisplayProperties(150, 2, true, 3, true);
    stack.restoreDefaults();
    QCOMPARE(stack.brightness, 100);
    QCOMPARE(stack.channel, 0);
    // `restoreDefaults` turns contrast off, unlike `clearStack`, which turns it on.
    QCOMPARE(stack.contrast, 0);
    QCOMPARE(stack.filter, 0);
    QCOMPARE(stack.invert, 0);

    // Neutral now: a uniform image is stored as it came.
    QImage image = uniformImage(qRgb(100, 100, 100));
    stack.addImage(image);
    QCOMPARE(pixelAt(stack.images.at(0), 3, 3), qRgb(100, 100, 100));
}

void TestVeloriaStackSettings::clearStackTurnsContrastOnAndResets()
{
    VeloriaStack stack(nullptr, "veloriaStack");
    // Two 640x480 images, so the counting box centre becomes (320,240) and stays there through the
    // clear.
    addUniformImages(stack, 2, preview);
    stack.resizeCBox(40);
    stack.changeDepth(4);
    stack.setCBoxState(false);
    stack.stackSize = 40;
    stack.markCount = 7;
    stack.statList = QStringList { "00.1\nArea=1.00" };
    stack.countingMode = 1;
    stack.setConnectEnds(false);
    stack.setPenColor(2);
    stack.keyChar = 'c';
    stack.zZero = 12.5f;
    stack.tempFile = QStringLiteral("/tmp/stack");
    stack.stackName = QStringLiteral("AB12 3 4");
    stack.setDisplayProperties(150, 2, false, 3, true);
    // Created after the setup calls, so it counts only what `clearStack` emits.
    QSignalSpy counts(&stack, &VeloriaStack::countChanged);

    stack.clearStack();

    QVERIFY(stack.images.isEmpty());
    QVERIFY(stack.markLayers.isEmpty());
    QVERIFY(stack.displayPixmaps.isEmpty());
    QVERIFY(stack.dirty.isEmpty());
    QVERIFY(stack.marksWithin.isEmpty());
    QVERIFY(stack.marksPerImage.isEmpty());
    QVERIFY(stack.referenceImage.isNull());
    QCOMPARE(stack.cboxSize, 150);
    QCOMPARE(stack.depthOfField, 1);
    QCOMPARE(stack.imageSize, IntegerPair(-1, -1));
    QCOMPARE(stack.stackSize, 0);
    QCOMPARE(stack.currentIndex, -1);
    QCOMPARE(stack.markCount, 0);
    QCOMPARE(stack.cboxShown, 1);
    QCOMPARE(stack.brightness, 100);
    QCOMPARE(stack.channel, 0);
    QCOMPARE(stack.contrast, 1);
    QCOMPARE(stack.filter, 0);
    QCOMPARE(stack.invert, 0);
    // Clearing the stack does not emit `countChanged`.
    QCOMPARE(counts.count(), 0);
    // What a reset keeps.
    QCOMPARE(stack.statList.size(), 1);
    QCOMPARE(stack.countingMode, 1);
    QCOMPARE(stack.connectEnds, 0);
    QCOMPARE(stack.penColor, QStringLiteral("red"));
    QCOMPARE(stack.keyChar, 'c');
    QCOMPARE(stack.zZero, 12.5f);
    QCOMPARE(stack.tempFile, QStringLiteral("/tmp/stack"));
    QCOMPARE(stack.stackName, QStringLiteral("AB12 3 4"));
    // The box centre survives the clear and is only recomputed by the next `addImage`.
    QCOMPARE(stack.cboxCenter, IntegerPair(320, 240));

    // Contrast is on again: a uniform level is stretched to 0.
    QImage image = uniformImage(qRgb(100, 100, 100), QSize(20, 10));
    stack.addImage(image);
    // With contrast on, a single uniform level of 100 is stretched to 0 in every channel.
    QCOMPARE(pixelAt(stack.images.at(0), 3, 3), qRgb(0, 0, 0));
    // Recomputed from the new 20x10 image: 20/2 = 10 and 10/2 = 5.
    QCOMPARE(stack.cboxCenter, IntegerPair(10, 5));
}

void TestVeloriaStackSettings::settingsDoneEmitsBeforeReset()
{
    VeloriaStack stack(nullptr, "veloriaStack");
    QImage image = uniformImage(preview);
    stack.addImage(image);
    stack.setDisplayProperties(120, 3, false, 1, true);

    // -1 stays if the signal never arrives, so a missing emission fails the check below.
    qsizetype imagesAtEmit = -1;
    connect(
        &stack, &VeloriaStack::sendSettings, &stack, [&] { imagesAtEmit = stack.images.size(); });
    QSignalSpy settings(&stack, &VeloriaStack::sendSettings);

    stack.settingsDone();

    QCOMPARE(settings.count(), 1);
    const QList<QVariant> args = settings.takeFirst();
    QCOMPARE(args.at(0).toInt(), 120);
    QCOMPARE(args.at(1).toInt(), 3);
    QCOMPARE(args.at(2).toBool(), false);
    QCOMPARE(args.at(3).toInt(), 1);
    QCOMPARE(args.at(4).toBool(), true);
    // One image was still present when the signal went out, so the emission comes before the
    // reset.
    QCOMPARE(imagesAtEmit, qsizetype(1));
    QVERIFY(stack.images.isEmpty());
    QCOMPARE(stack.currentIndex, -1);
    QCOMPARE(stack.brightness, 100);
    // Contrast is back on after the reset, matching `clearStack` rather than `restoreDefaults`.
    QCOMPARE(stack.contrast, 1);
}

void TestVeloriaStackSettings::displayImageBounds_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("current");

    // With 3 images the valid indices are 0 to 2. A rejected index leaves `currentIndex` at the 1
    // shown beforehand.
    QTest::newRow("below the stack") << -1 << false << 1;
    QTest::newRow("one past the last") << 3 << false << 1;
    QTest::newRow("last image") << 2 << true << 2;
    QTest::newRow("first image") << 0 << true << 0;
}

void TestVeloriaStackSettings::displayImageBounds()
{
    QFETCH(int, index);
    QFETCH(bool, accepted);
    QFETCH(int, current);

    VeloriaStack stack(nullptr, "veloriaStack");
    addUniformImages(stack, 3, preview);
    QVERIFY(stack.displayImage(1));
    QCOMPARE(stack.displayImage(index), accepted);
    QCOMPARE(stack.currentIndex, current);
    QCOMPARE(stack.getCurrentIndex(), current);
}

void TestVeloriaStackSettings::layersAreBlackAfterAClear_data()
{
    QTest::addColumn<QSize>("nextSize");
    // 640x480 is the size of the images `addUniformImages` created before the clear.
    QTest::newRow("the next stack of the same size") << QSize(640, 480);
    QTest::newRow("the next stack of another size") << QSize(40, 30);
}

// The black layer outlives a clear for the next stack's use; what was drawn
// on the layers before does not.
void TestVeloriaStackSettings::layersAreBlackAfterAClear()
{
    QFETCH(QSize, nextSize);
    VeloriaStack stack(nullptr, "veloriaStack");
    addUniformImages(stack, 2, preview);
    // Drawing on the old layers: a whole red fill on one, a single green pixel on the other.
    stack.markLayers[0].fill(qRgb(255, 0, 0));
    stack.markLayers[1].setPixel(5, 5, qRgb(0, 255, 0));
    stack.clearStack();

    for (int k = 0; k < 2; ++k) {
        QImage image = uniformImage(preview, nextSize);
        stack.addImage(image);
    }
    QCOMPARE(stack.markLayers.size(), 2);
    for (const QImage &layer : stack.markLayers) {
        QCOMPARE(layer.size(), nextSize);
        QImage black(nextSize, QImage::Format_RGB32);
        black.fill(qRgb(0, 0, 0));
        // Every layer must equal an all-black RGB32 image of the new size, so nothing drawn before
        // the clear remains.
        QCOMPARE(layer, black);
    }
}

QTEST_MAIN(TestVeloriaStackSettings)
#include "tst_veloriastack_settings.moc"
