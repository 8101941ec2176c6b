/*
 * Tests how VeloriaStack composes what it shows. Each image has its own mark layer. A display
 * buffer is its image ORed with every layer within depthOfField of it, but only when that depth
 * window holds marks. Dirty flags put off rebuilding an image until displayImage shows it. The
 * counting box is drawn only on the widget and never into images, layers or buffers.
 * composedByHand recomputes the expected buffer pixel by pixel so that the stack's composition can
 * be compared against it, and each test gets a fresh, exposed StackHost from init().
 */
#include "veloriastack_testhost.h"

#include <QPainter>

#include <functional>

namespace {

const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);
// A white mark ORed over this grey gives white, and a black layer leaves it grey, so each pixel
// shows whether a layer was ORed in.
const QRgb grey = qRgb(64, 64, 64);
const QRgb red = qRgb(255, 0, 0);
const QRgb green = qRgb(0, 255, 0);

// A white mark on image `index`, clicked at `pos` (its closing line is that one pixel).
void markImage(VeloriaStack *stack, int index, QPoint pos)
{
    // The image is shown first so that the click marks that image and no other.
    QVERIFY(stack->displayImage(index));
    click(stack, pos);
}

// What a display buffer must hold, however little of each layer the
// composition visits: image c ORed with every whole layer of its depth window
// when the window holds marks. Without the image (on black, always ORed): the
// mask createMask(depth) must give.
QImage composedByHand(const VeloriaStack &stack, int c, int depth, bool withImage)
{
    // With the image, the buffer starts from it in RGB32; without it, from black of the same size,
    // as createMask starts.
    QImage composed = withImage ? stack.images.at(c).convertToFormat(QImage::Format_RGB32)
                                : uniformImage(black, stack.images.at(c).size());
    // The window is clipped to the stack: c = 0 at depth 2 in 10 images gives 0..2.
    const int first = std::max(0, c - depth);
    const int last = std::min(int(stack.images.size()) - 1, c + depth);
    // For the mask, the layers are always ORed; for a buffer, only if some marksWithin flag in the
    // window is set.
    bool marked = !withImage || stack.marksWithin.at(c);
    for (int k = first; k <= last; ++k)
        marked |= stack.marksWithin.at(k);
    // With no marks in the window the buffer is just the image.
    if (!marked)
        return composed;
    for (int k = first; k <= last; ++k)
        for (int y = 0; y < composed.height(); ++y)
            for (int x = 0; x < composed.width(); ++x)
                composed.setPixel(x, y, composed.pixel(x, y) | stack.markLayers.at(k).pixel(x, y));
    return composed;
}

// Every pixel differs from its neighbours and from the other seeds' images.
QImage texturedImage(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image.setPixel(x, y, qRgb((x + 40 * seed) % 256, (y + x / 256) % 256, (x ^ y) % 256));
    return image;
}

} // namespace

class TestVeloriaStackDisplay : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void markFlagsDepthWindow_data();
    void markFlagsDepthWindow();
    void marksShowOnImagesOfTheWindow();
    void untouchedLayerLeavesImage();
    void createMaskOrsWindowLayers();
    void previewDepthShowsOnce();
    void countingBoxEdges_data();
    void countingBoxEdges();
    void countingBoxHiddenKeepsMarks();
    void cleanImageNotRebuilt();
    void dirtyFlagsWhereSet();
    void widgetShowsDisplayBuffer();
    void widgetShowsBoxAsIfDrawnOnBuffer_data();
    void widgetShowsBoxAsIfDrawnOnBuffer();
    void emptyStackIgnoresEverything();
    void buffersHoldTheWholeComposition();
    void rebuildKeepsBufferPixels();

private:
    // Rebuilt by init() for each test, so marks, flags and settings never carry over from one test
    // to the next.
    std::unique_ptr<StackHost> host;
    VeloriaStack *stack = nullptr;
};

void TestVeloriaStackDisplay::init()
{
    host = std::make_unique<StackHost>();
    stack = host->stack;
    QVERIFY(host->showExposed());
}

void TestVeloriaStackDisplay::cleanup()
{
    host.reset();
}

void TestVeloriaStackDisplay::markFlagsDepthWindow_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("marked");
    QTest::addColumn<QList<bool>>("flagged");

    const bool T = true, F = false;
    // Depth 2 flags marked-2..marked+2 clipped to the stack: image 0 gives 0..2, image 5 gives
    // 3..7, image 9 gives 7..9; depth 5 over 3 images covers all of them.
    QTest::newRow("first of 10, depth 2")
        << 10 << 2 << 0 << QList<bool> { T, T, T, F, F, F, F, F, F, F };
    QTest::newRow("middle of 10, depth 2")
        << 10 << 2 << 5 << QList<bool> { F, F, F, T, T, T, T, T, F, F };
    QTest::newRow("last of 10, depth 2")
        << 10 << 2 << 9 << QList<bool> { F, F, F, F, F, F, F, T, T, T };
    QTest::newRow("3 images, depth 5") << 3 << 5 << 1 << QList<bool> { T, T, T };
}

void TestVeloriaStackDisplay::markFlagsDepthWindow()
{
    QFETCH(int, count);
    QFETCH(int, depth);
    QFETCH(int, marked);
    QFETCH(QList<bool>, flagged);

    addUniformImages(*stack, count, grey);
    stack->changeDepth(depth);
    QVERIFY(stack->displayImage(marked));
    // The flags are cleared so that only those set by the click are compared.
    stack->dirty.fill(false);

    click(stack, QPoint(40, 40));

    QCOMPARE(stack->marksWithin, flagged);
    // The marked image was rebuilt at once; the others of its window wait.
    QList<bool> waiting = flagged;
    waiting[marked] = false;
    QCOMPARE(stack->dirty, waiting);
    QCOMPARE(stack->marksPerImage.at(marked), 1);
    QCOMPARE(stack->hasMarksWithin(depth), true);
}

void TestVeloriaStackDisplay::marksShowOnImagesOfTheWindow()
{
    addUniformImages(*stack, 10, grey);
    stack->changeDepth(2);
    // At depth 2 the mark on image 9 shows on 7..9, and the one on 0 shows on 0..2; images 6 and 3
    // lie outside.
    markImage(stack, 9, QPoint(40, 40));
    markImage(stack, 0, QPoint(80, 40));

    // The mark pixel is white over grey; beyond the window the image stays grey.
    const QList<QPair<int, QRgb>> lastMark
        = { { 9, white }, { 8, white }, { 7, white }, { 6, grey } };
    for (const auto &[index, expected] : lastMark) {
        QVERIFY(stack->displayImage(index));
        QCOMPARE(pixelAt(stack->displayPixmaps.at(index), 40, 40), expected);
    }
    const QList<QPair<int, QRgb>> firstMark
        = { { 0, white }, { 1, white }, { 2, white }, { 3, grey } };
    for (const auto &[index, expected] : firstMark) {
        QVERIFY(stack->displayImage(index));
        QCOMPARE(pixelAt(stack->displayPixmaps.at(index), 80, 40), expected);
    }
}

void TestVeloriaStackDisplay::untouchedLayerLeavesImage()
{
    // Texture, so that an OR of anything but black would show.
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QImage original = image.copy();
    stack->addImage(image, 100, 0, false, 0, false);
    addUniformImages(*stack, 1, grey);
    // The mark on image 1 lies within the default depth window of image 0, which is what makes
    // image 0 composite its layer.
    markImage(stack, 1, QPoint(600, 400)); // flags image 0 through its window
    QVERIFY(stack->displayImage(0));

    QVERIFY(stack->marksWithin.at(0));
    QImage shown = stack->displayPixmaps.at(0);
    // Only the mark of image 1 differs: the pixel clicked and the label beside it.
    const QRect markArea(590, 370, 50, 40);
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 640; x += 3)
            if (!markArea.contains(x, y))
                QCOMPARE(pixelAt(shown, x, y), pixelAt(original, x, y));
    QCOMPARE(pixelAt(shown, 600, 400), white);
}

void TestVeloriaStackDisplay::createMaskOrsWindowLayers()
{
    addUniformImages(*stack, 5, grey);
    // Pen index 2 draws red and 3 draws green.
    stack->setPenColor(2); // red
    markImage(stack, 1, QPoint(10, 200));
    stack->setPenColor(3); // green
    markImage(stack, 2, QPoint(10, 200));
    markImage(stack, 4, QPoint(30, 200));
    QVERIFY(stack->displayImage(2));

    // Around image 2 at depth 1 the mask ORs layers 1..3: red on 1 and green on 2 give yellow; at
    // depth 2 it reaches image 4 and its green mark.
    const QImage mask = stack->createMask(1);
    QCOMPARE(mask.size(), QSize(640, 480));
    QCOMPARE(pixelAt(mask, 10, 200), qRgb(255, 255, 0)); // red OR green
    QCOMPARE(pixelAt(mask, 30, 200), black); // image 4 lies outside
    QCOMPARE(pixelAt(mask, 300, 300), black);
    QCOMPARE(pixelAt(stack->createMask(2), 30, 200), green);
}

void TestVeloriaStackDisplay::previewDepthShowsOnce()
{
    addUniformImages(*stack, 10, grey);
    markImage(stack, 2, QPoint(20, 20));
    markImage(stack, 8, QPoint(60, 20));
    QVERIFY(stack->displayImage(5));
    QCOMPARE(pixelAt(stack->displayPixmaps.at(5), 20, 20), grey);

    // The preview rebuilds image 5 with window 2..8, so both marks show; depthOfField stays 1 and
    // image 5 is flagged dirty, so showing it again returns to depth 1.
    stack->previewDepth(3);

    QCOMPARE(pixelAt(stack->displayPixmaps.at(5), 20, 20), white);
    QCOMPARE(pixelAt(stack->displayPixmaps.at(5), 60, 20), white);
    QCOMPARE(stack->depthOfField, 1);
    QVERIFY(stack->dirty.at(5));

    QVERIFY(stack->displayImage(5));
    QCOMPARE(pixelAt(stack->displayPixmaps.at(5), 20, 20), grey);
    QCOMPARE(pixelAt(stack->displayPixmaps.at(5), 60, 20), grey);
}

void TestVeloriaStackDisplay::countingBoxEdges_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");

    // The box is centred in the 640x480 image: side 150 gives 320-75 = 245 and 240-75 = 165; for
    // side 151 the half rounds up to 76, giving 244 and 164.
    QTest::newRow("side 150") << 150 << 245 << 165;
    QTest::newRow("side 151") << 151 << 244 << 164;
}

void TestVeloriaStackDisplay::countingBoxEdges()
{
    QFETCH(int, side);
    QFETCH(int, left);
    QFETCH(int, top);

    stack->clearStack(); // shows the box
    addUniformImages(*stack, 1, black);
    stack->resizeCBox(side);
    const QImage shown = shownBy(stack);
    const int right = left + side;
    const int bottom = top + side;

    // In the expected pattern, the left edge runs to the top of the image and the right edge to
    // its bottom in red; the top edge and the top right corner are green, and the bottom edge is
    // red.
    QCOMPARE(pixelAt(shown, left, 0), red); // left edge reaches the top
    QCOMPARE(pixelAt(shown, left, top), red); // top left corner
    QCOMPARE(pixelAt(shown, left, bottom), red); // bottom left corner
    QCOMPARE(pixelAt(shown, right, bottom), red); // bottom right corner
    QCOMPARE(pixelAt(shown, (left + right) / 2, bottom), red);
    QCOMPARE(pixelAt(shown, right, 479), red); // right edge reaches the bottom
    QCOMPARE(pixelAt(shown, left + 1, top), green); // top edge
    QCOMPARE(pixelAt(shown, right, top), green); // top right corner
    QCOMPARE(pixelAt(shown, right, bottom - 1), green);
    QCOMPARE(pixelAt(shown, left - 1, top), black);
    QCOMPARE(pixelAt(shown, left + 1, top + 1), black);
    QCOMPARE(pixelAt(shown, left, bottom + 1), black);
    QCOMPARE(pixelAt(shown, right + 1, top), black);
    QCOMPARE(pixelAt(shown, right, top - 1), black);
    // The box is never part of the image or its layer.
    QCOMPARE(pixelAt(stack->images.at(0), left, top), black);
    QCOMPARE(pixelAt(stack->markLayers.at(0), left, top), black);
    QCOMPARE(pixelAt(stack->displayPixmaps.at(0), left, top), black);
}

void TestVeloriaStackDisplay::countingBoxHiddenKeepsMarks()
{
    stack->clearStack();
    addUniformImages(*stack, 3, black);
    markImage(stack, 1, QPoint(300, 240));
    QVERIFY(stack->displayImage(0));
    // (245,200) lies on the left edge of the default 150 box.
    QCOMPARE(pixelAt(shownBy(stack), 245, 200), red);

    stack->setCBoxState(false);

    QCOMPARE(stack->cboxShown, 0);
    // Hiding the box dirties every image except image 0, which is shown and rebuilt at once.
    QCOMPARE(stack->dirty, QList<bool>({ false, true, true }));
    for (int i : { 0, 1, 2 }) {
        QVERIFY(stack->displayImage(i));
        QCOMPARE(pixelAt(shownBy(stack), 245, 200), black);
        QCOMPARE(pixelAt(stack->displayPixmaps.at(i), 300, 240), white);
    }
}

void TestVeloriaStackDisplay::cleanImageNotRebuilt()
{
    addUniformImages(*stack, 2, grey);
    // A mark detaches every rebuilt buffer of its window from its image.
    markImage(stack, 0, QPoint(40, 40));
    // cacheKey changes whenever the buffer is rebuilt, so an equal key after leaving and returning
    // means image 0 was not rebuilt.
    const qint64 built = stack->displayPixmaps.at(0).cacheKey();

    QVERIFY(stack->displayImage(1));
    QVERIFY(stack->displayImage(0));
    QCOMPARE(stack->displayPixmaps.at(0).cacheKey(), built);

    stack->changeDepth(2);
    // The depth change dirties the shown image and rebuilds it, which changes its key.
    QVERIFY(stack->displayPixmaps.at(0).cacheKey() != built);
}

void TestVeloriaStackDisplay::dirtyFlagsWhereSet()
{
    addUniformImages(*stack, 4, grey);
    // Each image was shown, and so rebuilt, as it was added.
    QCOMPARE(stack->dirty, QList<bool>({ false, false, false, false }));

    stack->resizeCBox(100);
    // Every image except image 3, the one shown last, is left to rebuild later.
    QCOMPARE(stack->dirty, QList<bool>({ true, true, true, false }));
    for (int i = 0; i < 4; ++i)
        QVERIFY(stack->displayImage(i));
    QCOMPARE(stack->dirty, QList<bool>({ false, false, false, false }));

    stack->changeDepth(3);
    QCOMPARE(stack->dirty, QList<bool>({ true, true, true, false }));
    QVERIFY(stack->displayImage(1));
    stack->setCBoxState(true);
    // Image 1 is shown and so stays clean; the other three, image 3 included, become dirty.
    QCOMPARE(stack->dirty, QList<bool>({ true, false, true, true }));
    QCOMPARE(stack->depthOfField, 3);
    QCOMPARE(stack->cboxSize, 100);
}

void TestVeloriaStackDisplay::widgetShowsDisplayBuffer()
{
    stack->clearStack();
    addUniformImages(*stack, 1, grey);
    markImage(stack, 0, QPoint(100, 100));
    const QImage seen = shownBy(stack);
    QCOMPARE(seen.size(), QSize(640, 480));
    QCOMPARE(pixelAt(seen, 100, 100), white);
    QCOMPARE(pixelAt(seen, 245, 165), red);
    QCOMPARE(pixelAt(seen, 400, 400), grey);
}

void TestVeloriaStackDisplay::widgetShowsBoxAsIfDrawnOnBuffer_data()
{
    QTest::addColumn<QSize>("widgetSize");
    QTest::newRow("image size") << QSize(640, 480);
    QTest::newRow("scaled") << QSize(320, 240);
}

void TestVeloriaStackDisplay::widgetShowsBoxAsIfDrawnOnBuffer()
{
    QFETCH(QSize, widgetSize);

    stack->clearStack();
    stack->resize(widgetSize);
    addUniformImages(*stack, 1, grey);
    markImage(stack, 0, QPoint(250, 200));
    // The expected frame draws the box onto the buffer at image scale and then scales both
    // together to the widget size, so box and image must scale alike.
    QImage boxed = stack->displayPixmaps.at(0).copy();
    {
        QPainter p(&boxed);
        stack->drawCBox(p);
    }
    QImage expected(widgetSize, QImage::Format_RGB32);
    {
        QPainter p(&expected);
        p.drawImage(QRect(QPoint(0, 0), widgetSize), boxed);
    }

    QCOMPARE(shownBy(stack), expected);
}

void TestVeloriaStackDisplay::emptyStackIgnoresEverything()
{
    // With no images, each call stores its setting, as the comparisons below show, but nothing is
    // drawn, marked or masked.
    stack->changeDepth(3);
    stack->resizeCBox(90);
    stack->setCBoxState(true);
    stack->previewDepth(5);
    stack->doPaint();
    click(stack, QPoint(10, 10));
    stroke(stack, { QPoint(10, 10), QPoint(50, 50), QPoint(60, 10) });

    QCOMPARE(stack->depthOfField, 3);
    QCOMPARE(stack->cboxSize, 90);
    QCOMPARE(stack->cboxShown, 1);
    QCOMPARE(stack->markCount, 0);
    QVERIFY(!stack->hasMarksWithin(3));
    QVERIFY(stack->createMask(1).isNull());
    // Nothing to show: the widget is its plain background.
    const QImage seen = stack->grab().toImage();
    QCOMPARE(pixelAt(seen, 10, 10), stack->palette().window().color().rgb());
}

void TestVeloriaStackDisplay::buffersHoldTheWholeComposition()
{
    stack->clearStack();
    stack->countingMode = 1;
    for (int i = 0; i < 6; ++i) {
        QImage image = uniformImage(qRgb(20 * i, 40, 90));
        stack->addImage(image, 100, 0, false, 0, false);
    }
    // Strokes and labels of every pen, some reaching past the image's edges
    // and corners, on images whose depth windows overlap.
    const QList<QList<QPoint>> strokes { { { 5, 8 }, { 30, 2 }, { 2, 40 } },
        { { 630, 470 }, { 700, 520 }, { 600, 475 } }, { { 320, 240 }, { 320, 240 } },
        { { 636, 12 }, { 660, -30 }, { 610, 5 }, { 620, 30 } },
        { { 4, 476 }, { -20, 490 }, { 60, 300 } }, { { 200, 100 }, { 260, 180 }, { 240, 90 } } };
    for (int m = 0; m < strokes.size(); ++m) {
        // Strokes go to images 1, 3, 5, 1, 3, 5, with the pens cycling 0..3; ends are left open
        // for strokes 2 and 5, and the depth grows to 2 before stroke 3.
        QVERIFY(stack->displayImage((2 * m + 1) % 6));
        stack->setPenColor(m % 4);
        stack->setConnectEnds(m % 3 != 2);
        if (m == 3)
            stack->changeDepth(2);
        stroke(stack, strokes.at(m));
    }
    // The preview leaves depthOfField at 2, so each redisplay rebuilds at that depth.
    stack->previewDepth(4);

    for (int c = 0; c < 6; ++c) {
        QVERIFY(stack->displayImage(c));
        const QByteArray image = QByteArray::number(c);
        QVERIFY2(
            stack->displayPixmaps.at(c) == composedByHand(*stack, c, stack->depthOfField, true),
            image.constData());
        // The mask of depth 3 is compared against a black base with the layers ORed in
        // unconditionally.
        QVERIFY2(stack->createMask(3) == composedByHand(*stack, c, 3, false), image.constData());
    }
}

void TestVeloriaStackDisplay::rebuildKeepsBufferPixels()
{
    stack->clearStack();
    stack->countingMode = 1;
    for (int i = 0; i < 4; ++i) {
        QImage image = texturedImage(i);
        stack->addImage(image, 100, 0, false, 0, false);
    }
    // Without marks a buffer is the image itself.
    QCOMPARE(stack->displayPixmaps.at(3).constBits(), stack->images.at(3).constBits());
    markImage(stack, 2, QPoint(300, 200));
    markImage(stack, 1, QPoint(100, 50));
    // The buffer's own pixels, and the image data holding them: a fresh copy
    // has data of its own even where the allocator hands back the same memory.
    const uchar *pixels = stack->displayPixmaps.at(1).constBits();
    // The upper 32 bits of cacheKey identify the underlying image data, so a new allocation that
    // happens to reuse the same address still shows up here.
    const qint64 data = stack->displayPixmaps.at(1).cacheKey() >> 32;
    QVERIFY(pixels != stack->images.at(1).constBits());

    // Each step rebuilds the shown image's buffer in the memory it has.
    struct Step {
        const char *name;
        std::function<void()> run;
        int depthShown;
    };
    // depthShown is 3 only for the preview; the later steps compose at the stored depth, 1 after
    // the narrowing step.
    const QList<Step> steps { { "wider depth", [&] { stack->changeDepth(2); }, 2 },
        { "depth preview", [&] { stack->previewDepth(3); }, 3 },
        { "narrower depth", [&] { stack->changeDepth(1); }, 1 },
        { "box resized", [&] { stack->resizeCBox(120); }, 1 },
        { "marked again", [&] { markImage(stack, 1, QPoint(500, 400)); }, 1 },
        { "new image under the buffer", [&] { stack->setBrightness(160); }, 1 } };
    for (const Step &step : steps) {
        step.run();
        QVERIFY2(stack->displayPixmaps.at(1).constBits() == pixels, step.name);
        QVERIFY2(stack->displayPixmaps.at(1).cacheKey() >> 32 == data, step.name);
        QVERIFY2(stack->displayPixmaps.at(1) == composedByHand(*stack, 1, step.depthShown, true),
            step.name);
    }
}

QTEST_MAIN(TestVeloriaStackDisplay)
#include "tst_veloriastack_display.moc"
