/*
 * Tests how VeloriaStack turns mouse input into marks. A press, moves and a release draw a stroke
 * onto the shown image's mark layer, close it back to the press point, and place a label named
 * after the image and the mark number. In counting mode 1 with connected ends, the stroke is
 * measured into a stat entry, statList, and sendStatList is emitted; countChanged fires for every
 * mark. The remaining cases cover drawing while dragging, the order of entries, a click with C
 * held, clearMarks, the pen colours and the inverse pen. Expected labels are rendered with
 * QPainter and compared over the rows above their baseline.
 */
#include "veloriastack_testhost.h"

#include <QPainter>
#include <QSignalSpy>

namespace {

const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);
const QRgb grey = qRgb(64, 64, 64);

// The micro sign is built from its code point so that the entries match the text the stack
// produces.
const QString micro = QString(QChar(0x00b5));

QString entry(const QString &name, const QString &area, const QString &perimeter)
{
    return name + "\nArea=" + area + " square " + micro + "m\nPerimeter=" + perimeter + " " + micro
        + "m";
}

// The square (10,10)..(20,20) traced with three moves; the release at the last
// corner closes it back to the press point.
const QList<QPoint> square
    = { QPoint(10, 10), QPoint(20, 10), QPoint(20, 20), QPoint(10, 20), QPoint(10, 20) };

// Moves every point by the same offset, so that a second square does not overlap the first.
QList<QPoint> shifted(const QList<QPoint> &points, QPoint by)
{
    QList<QPoint> moved;
    for (const QPoint &p : points)
        moved.append(p + by);
    return moved;
}

// The text as the toolkit draws it in white on black with the default font.
QImage renderedLabel(const QString &text, QPoint baseline)
{
    QImage image = uniformImage(black);
    QPainter p(&image);
    p.setPen(Qt::white);
    p.drawText(baseline, text);
    return image;
}

// Compares the rows above the baseline, where the label lies and the one-pixel
// closing line of a click does not.
bool sameLabelArea(const QImage &a, const QImage &b, QPoint baseline)
{
    // Scans the 20 rows above the baseline, from x-2 to x+39, where the label's glyphs lie.
    for (int y = baseline.y() - 20; y < baseline.y(); ++y)
        for (int x = baseline.x() - 2; x < baseline.x() + 40; ++x)
            if (pixelAt(a, x, y) != pixelAt(b, x, y))
                return false;
    return true;
}

} // namespace

class TestVeloriaStackMarking : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tracedSquareIsMeasured();
    void connectEndsOff();
    void settingsModeCountsWithoutTrace();
    void traceShowsWhileDragging();
    void labelsAndEntries_data();
    void labelsAndEntries();
    void entriesSortByCharacters();
    void countingBoxClick_data();
    void countingBoxClick();
    void clearMarksEmptiesEveryMarkedImage();
    void clearMarksRefreshesImagesShowingThem();
    void penColors_data();
    void penColors();
    void inversePen_data();
    void inversePen();
    void inversePenBeyondTheImage();

private:
    std::unique_ptr<StackHost> host;
    VeloriaStack *stack = nullptr;
};

void TestVeloriaStackMarking::init()
{
    host = std::make_unique<StackHost>();
    stack = host->stack;
    QVERIFY(host->showExposed());
}

void TestVeloriaStackMarking::cleanup()
{
    host.reset();
}

void TestVeloriaStackMarking::tracedSquareIsMeasured()
{
    addUniformImages(*stack, 1, grey);
    stack->countingMode = 1;
    // Perimeter: two edges of 10 px at 2.0 and two at 0.5; area 90 px at 1.0.
    stack->setPixRes(2.0f, 0.5f);
    QSignalSpy lists(stack, &VeloriaStack::sendStatList);
    QSignalSpy counts(stack, &VeloriaStack::countChanged);

    stroke(stack, square);

    // The name pads the image index to two digits, followed by the mark number: image 0, mark 1
    // gives "00.1".
    const QStringList expected { entry("00.1", "90.00", "50.00") };
    QCOMPARE(stack->statList, expected);
    QCOMPARE(lists.count(), 1);
    QCOMPARE(lists.at(0).at(0).toStringList(), expected);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(counts.at(0).at(0).toInt(), 1);
    QCOMPARE(stack->markCount, 1);

    // All four edges are on the layer, the closing one included, and show on the image.
    const QImage &layer = stack->markLayers.at(0);
    for (QPoint p : { QPoint(15, 10), QPoint(20, 15), QPoint(15, 20), QPoint(10, 15) }) {
        QCOMPARE(pixelAt(layer, p.x(), p.y()), white);
        QCOMPARE(pixelAt(stack->displayPixmaps.at(0), p.x(), p.y()), white);
    }
    QCOMPARE(pixelAt(layer, 15, 15), black);
    // The label itself is not padded, "0.1", and its baseline lies at the press point.
    QVERIFY(sameLabelArea(layer, renderedLabel("0.1", QPoint(10, 10)), QPoint(10, 10)));
    // The finder starts empty for the next stroke.
    QCOMPARE(stack->areaFinder.calcArea(), 0.0f);
}

void TestVeloriaStackMarking::connectEndsOff()
{
    addUniformImages(*stack, 1, grey);
    stack->countingMode = 1;
    // With open ends the stroke is neither closed nor measured, but it still counts as a mark and
    // gets a label.
    stack->setConnectEnds(false);
    QSignalSpy lists(stack, &VeloriaStack::sendStatList);
    QSignalSpy counts(stack, &VeloriaStack::countChanged);

    stroke(stack, square);

    const QImage &layer = stack->markLayers.at(0);
    QCOMPARE(pixelAt(layer, 15, 10), white);
    QCOMPARE(pixelAt(layer, 10, 15), black); // not closed
    QVERIFY(stack->statList.isEmpty());
    QCOMPARE(lists.count(), 0);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(stack->marksPerImage.at(0), 1);
    QVERIFY(sameLabelArea(layer, renderedLabel("0.1", QPoint(10, 10)), QPoint(10, 10)));

    // A later closed stroke is measured on its own.
    stack->setConnectEnds(true);
    stroke(stack, shifted(square, QPoint(200, 100)));
    // Without setPixRes each edge is 10 at 1.0 per pixel, 4 * 10 = 40, and the mark number goes on
    // to 2.
    QCOMPARE(stack->statList, QStringList { entry("00.2", "90.00", "40.00") });
    QCOMPARE(stack->markCount, 2);
}

void TestVeloriaStackMarking::settingsModeCountsWithoutTrace()
{
    addUniformImages(*stack, 1, grey);
    // Counting mode 0 is the default: no stroke segments and no trace, yet the closing line, the
    // label and the count are still made.
    QCOMPARE(stack->countingMode, 0);
    QSignalSpy lists(stack, &VeloriaStack::sendStatList);
    QSignalSpy counts(stack, &VeloriaStack::countChanged);

    QTest::mousePress(stack, Qt::LeftButton, {}, square.at(0));
    QTest::mouseMove(stack, square.at(1));
    QTest::mouseMove(stack, square.at(2));
    const QImage seen = stack->grab().toImage();
    QCOMPARE(pixelAt(seen, 15, 10), grey); // no black trace either
    QTest::mouseMove(stack, square.at(3));
    QTest::mouseRelease(stack, Qt::LeftButton, {}, square.at(4));

    const QImage &layer = stack->markLayers.at(0);
    QCOMPARE(pixelAt(layer, 15, 10), black);
    QCOMPARE(pixelAt(layer, 10, 15), white); // the closing line still is drawn
    QVERIFY(sameLabelArea(layer, renderedLabel("0.1", QPoint(10, 10)), QPoint(10, 10)));
    QCOMPARE(pixelAt(stack->displayPixmaps.at(0), 10, 15), white);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(stack->markCount, 1);
    QCOMPARE(lists.count(), 0);
    QVERIFY(stack->statList.isEmpty());
}

void TestVeloriaStackMarking::traceShowsWhileDragging()
{
    addUniformImages(*stack, 1, grey);
    stack->countingMode = 1;

    QTest::mousePress(stack, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(stack, QPoint(140, 100));
    QImage seen = stack->grab().toImage();
    // While dragging, the widget shows a black trace only along the line, and the white stroke is
    // already on the layer.
    QCOMPARE(pixelAt(seen, 120, 100), black);
    QCOMPARE(pixelAt(seen, 120, 101), grey);
    // The coloured line waits on the layer until the release rebuilds the image.
    QCOMPARE(pixelAt(stack->markLayers.at(0), 120, 100), white);

    QTest::mouseRelease(stack, Qt::LeftButton, {}, QPoint(140, 100));
    seen = stack->grab().toImage();
    QCOMPARE(pixelAt(seen, 120, 100), white);
}

void TestVeloriaStackMarking::labelsAndEntries_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");

    // Image 3 gives label "3.1" and name "03.1"; 12 needs no padding; 9 is the last index that is
    // padded.
    QTest::newRow("image 3") << 3 << "3.1"
                             << "03.1";
    QTest::newRow("image 12") << 12 << "12.1"
                              << "12.1";
    QTest::newRow("image 9, last with a zero") << 9 << "9.1"
                                               << "09.1";
}

void TestVeloriaStackMarking::labelsAndEntries()
{
    QFETCH(int, image);
    QFETCH(QString, label);
    QFETCH(QString, name);

    addUniformImages(*stack, 13, grey);
    stack->countingMode = 1;
    QVERIFY(stack->displayImage(image));
    const QPoint at(50, 60);

    click(stack, at);

    // A click closes on itself: one pixel, no area, no length.
    QCOMPARE(stack->statList, QStringList { entry(name, "0.00", "0.00") });
    const QImage &layer = stack->markLayers.at(image);
    QVERIFY(sameLabelArea(layer, renderedLabel(label, at), at));
    QCOMPARE(pixelAt(layer, at.x(), at.y()), white);
    QCOMPARE(stack->marksPerImage.at(image), 1);
}

void TestVeloriaStackMarking::entriesSortByCharacters()
{
    addUniformImages(*stack, 101, grey);
    stack->countingMode = 1;
    QVERIFY(stack->displayImage(5));
    for (int i = 0; i < 10; ++i)
        click(stack, QPoint(20 + 50 * i, 100));
    QVERIFY(stack->displayImage(99));
    click(stack, QPoint(20, 300));
    QVERIFY(stack->displayImage(100));
    click(stack, QPoint(20, 300));

    QStringList names;
    for (const QString &e : stack->statList)
        names.append(e.section(QLatin1Char('\n'), 0, 0));
    // Entries sort as strings, not as numbers: "05.10" before "05.2" and "100.1" before "99.1".
    QCOMPARE(names,
        QStringList({ "05.1", "05.10", "05.2", "05.3", "05.4", "05.5", "05.6", "05.7", "05.8",
            "05.9", "100.1", "99.1" }));
    QCOMPARE(stack->markCount, 12);
}

void TestVeloriaStackMarking::countingBoxClick_data()
{
    QTest::addColumn<bool>("boxShown");
    QTest::newRow("box shown: the click moves the box") << true;
    QTest::newRow("box hidden: the click is a mark") << false;
}

void TestVeloriaStackMarking::countingBoxClick()
{
    QFETCH(bool, boxShown);

    stack->clearStack();
    addUniformImages(*stack, 3, grey);
    stack->countingMode = 1;
    QVERIFY(stack->displayImage(0));
    click(stack, QPoint(30, 30));
    QVERIFY(stack->displayImage(1));
    stack->setCBoxState(boxShown);
    QSignalSpy counts(stack, &VeloriaStack::countChanged);

    // Holding C sets keyChar to 'c', and releasing it brings back 'a'.
    QTest::keyPress(stack, Qt::Key_C);
    QCOMPARE(stack->keyChar, 'c');
    click(stack, QPoint(100, 120));
    QTest::keyRelease(stack, Qt::Key_C);
    QCOMPARE(stack->keyChar, 'a');

    QCOMPARE(counts.count(), 1);
    // With the box shown, the click moves the box and clears every mark, so the count reported is
    // 0 and the earlier mark on image 0 is erased.
    if (boxShown) {
        QCOMPARE(counts.at(0).at(0).toInt(), 0);
        QCOMPARE(stack->cboxCenter, IntegerPair(100, 120));
        QCOMPARE(stack->markCount, 0);
        QVERIFY(stack->statList.isEmpty());
        QCOMPARE(stack->marksWithin, QList<bool>({ false, false, false }));
        QCOMPARE(stack->marksPerImage, QList<int>({ 0, 0, 0 }));
        // Every image is rebuilt with the moved box; the current one already was.
        QCOMPARE(stack->dirty, QList<bool>({ true, false, true }));
        QCOMPARE(pixelAt(stack->markLayers.at(0), 30, 30), black);
        // The box stands at its new place: left edge at 25, top edge at 45.
        const QImage shown = shownBy(stack);
        // The default side of 150 around (100,120) gives 100-75 = 25 and 120-75 = 45.
        QCOMPARE(pixelAt(shown, 25, 100), qRgb(255, 0, 0));
        QCOMPARE(pixelAt(shown, 26, 45), qRgb(0, 255, 0));
        QCOMPARE(pixelAt(shown, 245, 100), grey);
        QCOMPARE(pixelAt(shown, 100, 120), grey);
    } else {
        QCOMPARE(counts.at(0).at(0).toInt(), 2);
        // With the box hidden it stays at the image centre, and the click is a second mark.
        QCOMPARE(stack->cboxCenter, IntegerPair(320, 240));
        QCOMPARE(stack->markCount, 2);
        QCOMPARE(stack->statList.size(), 2);
        QCOMPARE(pixelAt(stack->markLayers.at(1), 100, 120), white);
        QCOMPARE(pixelAt(stack->markLayers.at(0), 30, 30), white);
    }
}

void TestVeloriaStackMarking::clearMarksEmptiesEveryMarkedImage()
{
    addUniformImages(*stack, 6, grey);
    stack->countingMode = 1;
    QVERIFY(stack->displayImage(0));
    click(stack, QPoint(30, 30));
    QVERIFY(stack->displayImage(1));
    click(stack, QPoint(60, 30));
    QVERIFY(stack->displayImage(3));
    QSignalSpy counts(stack, &VeloriaStack::countChanged);
    // At the default depth of 1, marks on images 0 and 1 flag images 0..2.
    QCOMPARE(stack->marksWithin, QList<bool>({ true, true, true, false, false, false }));

    stack->clearMarks();

    // Clearing the marks emits no countChanged.
    QCOMPARE(counts.count(), 0);
    QCOMPARE(stack->markCount, 0);
    QVERIFY(stack->statList.isEmpty());
    QCOMPARE(stack->marksWithin, QList<bool>(6, false));
    QCOMPARE(stack->marksPerImage, QList<int>(6, 0));
    QCOMPARE(pixelAt(stack->markLayers.at(0), 30, 30), black);
    QCOMPARE(pixelAt(stack->markLayers.at(1), 60, 30), black);
    for (int i = 0; i < 6; ++i) {
        QVERIFY(stack->displayImage(i));
        QCOMPARE(pixelAt(stack->displayPixmaps.at(i), 30, 30), grey);
        QCOMPARE(pixelAt(stack->displayPixmaps.at(i), 60, 30), grey);
    }
    // Marks start again from 1.
    click(stack, QPoint(90, 30));
    // Image 5 is shown last, and the mark number starts again at 1.
    QCOMPARE(stack->statList.first().section(QLatin1Char('\n'), 0, 0), QStringLiteral("05.1"));
}

void TestVeloriaStackMarking::clearMarksRefreshesImagesShowingThem()
{
    // A mark made at depth 1 shows on image 4 once the depth has grown to 3;
    // clearing the marks must take it from there too.
    addUniformImages(*stack, 8, grey);
    QVERIFY(stack->displayImage(1));
    click(stack, QPoint(30, 30));
    stack->changeDepth(3);
    QVERIFY(stack->displayImage(4));
    QCOMPARE(pixelAt(stack->displayPixmaps.at(4), 30, 30), white);
    QVERIFY(stack->displayImage(6));

    stack->clearMarks();

    QVERIFY(stack->displayImage(4));
    QCOMPARE(pixelAt(stack->displayPixmaps.at(4), 30, 30), grey);
}

void TestVeloriaStackMarking::penColors_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QString>("pen");
    QTest::addColumn<QRgb>("drawn");

    // Index 0 is white, 2 red and 3 green; the out-of-range values 7 and -1 keep the previous pen.
    QTest::newRow("white") << 2 << 0 << "white" << white;
    QTest::newRow("red") << 0 << 2 << "red" << qRgb(255, 0, 0);
    QTest::newRow("green") << 0 << 3 << "green" << qRgb(0, 255, 0);
    QTest::newRow("7 keeps red") << 2 << 7 << "red" << qRgb(255, 0, 0);
    QTest::newRow("-1 keeps green") << 3 << -1 << "green" << qRgb(0, 255, 0);
}

void TestVeloriaStackMarking::penColors()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QString, pen);
    QFETCH(QRgb, drawn);

    addUniformImages(*stack, 1, grey);
    stack->countingMode = 1;
    stack->setPenColor(first);
    stack->setPenColor(second);
    QCOMPARE(stack->penColor, pen);

    // The release repeats the last move, so the stroke is one straight segment from 100 to 140.
    stroke(stack, { QPoint(100, 100), QPoint(140, 100), QPoint(140, 100) });
    QCOMPARE(pixelAt(stack->markLayers.at(0), 120, 100), drawn);
}

void TestVeloriaStackMarking::inversePen_data()
{
    QTest::addColumn<QRgb>("image");
    QTest::addColumn<QRgb>("drawn");

    // Each channel becomes 255 minus the image's: (200,100,50) gives (55,155,205), and white gives
    // black.
    QTest::newRow("over white the pen is black") << white << black;
    QTest::newRow("over colour the complement") << qRgb(200, 100, 50) << qRgb(55, 155, 205);
}

void TestVeloriaStackMarking::inversePen()
{
    QFETCH(QRgb, image);
    QFETCH(QRgb, drawn);

    addUniformImages(*stack, 1, image);
    stack->countingMode = 1;
    // A white stroke first, so that a black one drawn over it can be seen on the layer.
    stroke(stack, { QPoint(150, 100), QPoint(150, 140), QPoint(150, 140) });
    QCOMPARE(pixelAt(stack->markLayers.at(0), 150, 120), white);

    stack->setPenColor(1);
    stroke(stack, { QPoint(150, 140), QPoint(150, 100), QPoint(150, 100) });

    QCOMPARE(pixelAt(stack->markLayers.at(0), 150, 120), drawn);
}

void TestVeloriaStackMarking::inversePenBeyondTheImage()
{
    QImage image = uniformImage(white);
    // Only the last column differs from white, so the pen colour shows where it was sampled.
    for (int y = 0; y < 480; ++y)
        image.setPixel(639, y, qRgb(10, 20, 30));
    stack->addImage(image, 100, 0, false, 0, false);
    stack->countingMode = 1;
    stack->setPenColor(1);

    // Dragged out of the widget: the pen comes from the nearest pixel, in the last column.
    stroke(stack, { QPoint(600, 120), QPoint(700, 120), QPoint(700, 120) });

    // The whole line takes a single pen colour, the complement of (10,20,30), so even x 630, over
    // white, reads (245,235,225) and not black.
    QCOMPARE(pixelAt(stack->markLayers.at(0), 630, 120), qRgb(245, 235, 225));
    QCOMPARE(stack->markCount, 1);
}

QTEST_MAIN(TestVeloriaStackMarking)
#include "tst_veloriastack_marking.moc"
