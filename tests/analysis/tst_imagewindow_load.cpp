/*
 * Tests the timed load that "Load Stack" starts, and the warnings for stack files that cannot be
 * loaded. Each test writes a stack file into the shared StackFolder and opens an ImageWindow on it
 * through openWindow(). It then clicks the load button and waits for infoFromStack before checking
 * the images, sliders, labels and buffers the window is left with. Refusals come up while the
 * window opens; a ModalAnswerer presses OK and records the parent, text and format of the warning.
 * Some tests lower StackMemory's limit, and cleanup() puts it back to 0 after each test.
 */
#include "imageprocessing.h"
#include "runningthreads.h"
#include "stackmemory.h"
#include "truncatedjpeg.h"
#include "tst_imagewindow_fixture.h"

#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

// QTest::addColumn and QFETCH need StackFileContents to be a registered metatype to carry it as
// row data.
Q_DECLARE_METATYPE(StackFileContents)

namespace {

// Gets the address space a stack needs by writing it to bytes, reading its layout back and asking
// loadNeed() under the current allocation limit. The tests use the result to set a limit at
// exactly the need, or to predict the megabytes a warning names.
qint64 addressSpaceNeed(const StackFileContents &stack)
{
    const QByteArray file = writeStackFile(stack);
    StackInfo info;
    return loadNeed(file, StackFile::readLayout(file, info), StackMemory::allocationLimit())
        .addressSpace;
}

} // namespace

// The timed load after "Load Stack", and stack files that cannot be loaded.
class TestImageWindowLoad : public QObject {
    Q_OBJECT

    StackFolder folder;

    // Neutral settings, so the stored images are the decoded ones.
    static void neutralSettings(ImageWindow *window) { window->contrastCheck->setChecked(false); }

private slots:
    // A limit of 0 means the machine's own, so a low limit from one data row cannot carry over
    // into the next test.
    void cleanup() { StackMemory::setLimitForTests(0); }

    void fortyImagesArriveOnePerPass()
    {
        const StackFileContents stack = makeTestStack(40, false);
        WindowPtr window = openWindow(folder.write(stack, "forty"));
        neutralSettings(window.get());
        QSignalSpy steps(window->stackSlider, &QSlider::valueChanged);
        QStringList events;
        // The label is read when infoFromStack arrives, so the event records the relative z shown
        // at that moment, not after the test moves the slider.
        connect(window.get(), &ImageWindow::infoFromStack, window.get(), [&](StackInfo info) {
            events << QStringLiteral("info %1 z %2")
                          .arg(info.imageCount)
                          .arg(window->relZLabel->text());
        });
        connect(window.get(), &ImageWindow::pixRes, window.get(),
            [&](float x, float y) { events << QStringLiteral("pixRes %1 %2").arg(x).arg(y); });

        // The click only starts the timer. Its timeouts need the event loop, so the spy made after
        // the click still sees every pass, and QTRY_COMPARE spins that loop.
        QTest::mouseClick(window->loadButton, Qt::LeftButton);
        QVERIFY(window->loadTimer);
        QCOMPARE(window->loadTimer->interval(), 0);
        QSignalSpy passes(window->loadTimer, &QTimer::timeout);
        QTRY_COMPARE(events.size(), 2);

        // One timeout per image: 40 passes for 40 images, after which the timer is stopped.
        QCOMPARE(passes.count(), 40);
        QVERIFY(!window->loadTimer->isActive());
        QList<int> values;
        for (const QList<QVariant> &step : steps)
            values << step.at(0).toInt();
        // The slider is expected to report 1 through 38 during the load, then a final 0 when the
        // load resets it to the first image.
        QList<int> expected;
        for (int i = 1; i <= 38; ++i)
            expected << i;
        expected << 0;
        QCOMPARE(values, expected);
        // The header's pixel size, not the window's own.
        QCOMPARE(events, QStringList({ "info 40 z 0.0", "pixRes 0.16 0.17" }));

        // With contrast off, each stored image must match its JPEG as decoded.
        QCOMPARE(window->veloriaStack->images.size(), 40);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(window->veloriaStack->images.at(i).convertToFormat(QImage::Format_RGB32),
                decoded(stack.jpegs.at(i)));
        QCOMPARE(window->veloriaStack->currentIndex, 0);
        QCOMPARE(window->veloriaStack->zZero, stack.zPositions.at(0));
        QCOMPARE(window->loadCounter, 1);
        // The file buffer is emptied and the file closed once the last image is in.
        QVERIFY(window->stackBuffer.isEmpty());
        QVERIFY(!window->stackFile.isOpen());

        // From now on the slider chooses the image shown.
        window->stackSlider->setValue(12);
        QCOMPARE(window->veloriaStack->currentIndex, 12);
        QCOMPARE(window->relZLabel->text(), QStringLiteral("30.00"));
    }

    // The contrast stretch of each image is its own, wherever it is worked out.
    void stretchedImagesAreEachProcessedOnItsOwn()
    {
        // Brightness is set before the load, so every image goes through processImage with the
        // same settings the test uses for its expected copy.
        const StackFileContents stack = makeTestStack(12, false);
        WindowPtr window = openWindow(folder.write(stack, "stretched"));
        window->brightnessSlider->setValue(150);
        QSignalSpy info(window.get(), &ImageWindow::infoFromStack);
        QTest::mouseClick(window->loadButton, Qt::LeftButton);
        QTRY_COMPARE(info.count(), 1);
        QCOMPARE(window->veloriaStack->images.size(), 12);
        for (int i = 0; i < 12; ++i) {
            QImage expected = decoded(stack.jpegs.at(i));
            processImage(expected, DisplaySettings { 150, 0, 1, 0, 0 });
            QCOMPARE(window->veloriaStack->images.at(i), expected);
        }
        // The reference image keeps the first image as decoded, without the brightness change.
        QCOMPARE(window->veloriaStack->referenceImage, decoded(stack.jpegs.at(0)));
    }

    // With two images the depth slider is pinned at 1 and the load moves the stack slider to no
    // value.
    void twoImagesLeaveTheSliderAtZero()
    {
        WindowPtr window = openWindow(folder.write(makeTestStack(2, false), "two"));
        QCOMPARE(window->stackSlider->maximum(), 1);
        QCOMPARE(window->depthSlider->minimum(), 1);
        QCOMPARE(window->depthSlider->maximum(), 1);
        QSignalSpy steps(window->stackSlider, &QSlider::valueChanged);
        QSignalSpy info(window.get(), &ImageWindow::infoFromStack);
        QSignalSpy pixRes(window.get(), &ImageWindow::pixRes);
        QTest::mouseClick(window->loadButton, Qt::LeftButton);
        QTRY_COMPARE(pixRes.count(), 1);
        QCOMPARE(info.count(), 1);
        QCOMPARE(steps.count(), 0);
        QCOMPARE(window->veloriaStack->images.size(), 2);
        // Unlike the forty-image load, currentIndex ends at the last image here.
        QCOMPARE(window->veloriaStack->currentIndex, 1);
        QCOMPARE(window->relZLabel->text(), QStringLiteral("0.0"));
        // The slider goes to 1 first because setValue(0) on a slider already at 0 emits nothing;
        // stepping through 1 makes the move to 0 a real change.
        window->stackSlider->setValue(1);
        window->stackSlider->setValue(0);
        QCOMPARE(window->veloriaStack->currentIndex, 0);
    }

    void anImageThatDoesNotDecodeRepeatsThePreviousOne()
    {
        StackFileContents stack = makeTestStack(5, false);
        // Three hundred bytes of 'x' are not a JPEG, so image 2 fails to decode.
        stack.jpegs[2] = QByteArray(300, 'x');
        WindowPtr window = openWindow(folder.write(stack, "broken"));
        // Processing twice would brighten the repeated image once more.
        window->brightnessSlider->setValue(150);
        QVERIFY(loadStack(window.get()));
        const QList<QImage> &images = window->veloriaStack->images;
        QCOMPARE(images.size(), 5);
        // Processed once, from the image as it was decoded, like every other.
        QCOMPARE(images.at(2), images.at(1));
        // Image 3 decodes on its own and must differ, so the equality above is not a stack of
        // identical frames.
        QVERIFY(images.at(3) != images.at(1));
    }

    // A small file whose header claims 400 images over three: each missing
    // image repeats the last one, and the repeats share its pixels, so the
    // loaded stack holds three images' memory, not 400.
    void repeatsOfAnImageShareItsPixels()
    {
        // The header claims 400 images while the file holds three. Every extra offset points at
        // the end of the data, so images 3 to 399 have nothing to decode.
        constexpr int claimed = 400;
        StackFileContents stack = makeTestStack(3, false, 640, 480);
        stack.imageCount = claimed;
        stack.offsets = jpegOffsets(stack.jpegs);
        const qint64 end = stack.offsets.last() + stack.jpegs.last().size();
        while (stack.offsets.size() < claimed)
            stack.offsets.append(end);
        WindowPtr window = openWindow(folder.write(stack, "claims more"));
        QSignalSpy loaded(window.get(), &ImageWindow::infoFromStack);
        QTest::mouseClick(window->loadButton, Qt::LeftButton);
        // One pass per image, under the sanitizers on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 300000);
        const QList<QImage> &images = window->veloriaStack->images;
        QCOMPARE(images.size(), claimed);
        // Counting distinct pixel pointers shows sharing: 400 images over 3 buffers gives a set of
        // size 3.
        QSet<const uchar *> pixels;
        for (const QImage &image : images)
            pixels.insert(image.constBits());
        QCOMPARE(pixels.size(), 3);
        QCOMPARE(images.constLast(), images.at(2));
    }

    void aDamagedFirstImageLeavesTheSizeToTheNext()
    {
        StackFileContents stack = makeTestStack(4, false, 640, 480);
        stack.jpegs[0] = QByteArray(300, 'x');
        WindowPtr window = openWindow(folder.write(stack, "first broken"));
        neutralSettings(window.get());
        // Neither the null image nor a stroke on the stack paints on nothing.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter")));
        QVERIFY(loadStack(window.get()));
        VeloriaStack *display = window->veloriaStack;
        QVERIFY(display->images.at(0).isNull());
        // The size comes from image 1, the first that decodes. The box centre is half of it: 640/2
        // = 320 and 480/2 = 240.
        QCOMPARE(display->referenceImage, decoded(stack.jpegs.at(1)));
        QCOMPARE(display->imageSize, IntegerPair(640, 480));
        QCOMPARE(display->cboxCenter, IntegerPair(320, 240));
        for (const QImage &layer : display->markLayers)
            QCOMPARE(layer.size(), QSize(640, 480));

        // Image 0 shows the box too, centred as on every other image.
        QImage shown = display->grab().toImage();
        QCOMPARE(shown.pixelColor(245, 200), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(300, 165), QColor(Qt::green));

        window->stackSlider->setValue(1);
        // The stroke starts at (100,100), turns at (160,100) and ends at (100,140). The pixels
        // checked lie on its first edge (130,100) and on its second (160,120).
        QTest::mousePress(display, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(display, QPoint(160, 100));
        QTest::mouseMove(display, QPoint(160, 140));
        QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(100, 140));
        QCOMPARE(display->markCount, 1);
        shown = display->grab().toImage();
        QCOMPARE(shown.pixelColor(130, 100), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(160, 120), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(245, 200), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(300, 165), QColor(Qt::green));
        // A mark on the damaged image itself shows through the depth window.
        window->stackSlider->setValue(0);
        // A mark drawn while the undecodable image 0 is shown must still be made and then appear
        // on image 1.
        QTest::mousePress(display, Qt::LeftButton, {}, QPoint(400, 380));
        QTest::mouseMove(display, QPoint(460, 380));
        QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(460, 380));
        QCOMPARE(display->markCount, 2);
        window->stackSlider->setValue(1);
        QCOMPARE(display->grab().toImage().pixelColor(430, 380), QColor(Qt::white));
    }

    void aRefusedStackFileIsNamedInAWarning_data()
    {
        QTest::addColumn<StackFileContents>("stack");
        QTest::addColumn<qint64>("memoryLimit"); // 0: the machine's own
        QTest::addColumn<QString>("reason");

        StackFileContents pastTheEnd = makeTestStack(4, false);
        // An offset of 1 << 30 bytes lies far beyond the written file.
        pastTheEnd.offsets = { 0, 10, 20, 1 << 30 };
        QTest::newRow("an image past the end")
            << pastTheEnd << qint64(0) << "past the end of the file";
        StackFileContents undecodable = makeTestStack(4, false);
        for (QByteArray &jpeg : undecodable.jpegs)
            jpeg = QByteArray(300, 'x');
        QTest::newRow("no image decodes")
            << undecodable << qint64(0) << "none of its images decodes as JPEG";
        // A file of 13 KB whose images decode to grey frames of 128 MiB each.
        StackFileContents cutOff = makeTestStack(20, false);
        for (QByteArray &jpeg : cutOff.jpegs)
            jpeg = truncatedDeclaring(jpeg, QSize(5790, 5790));
        const qint64 mib = qint64(1) << 20;
        // The expected megabytes round the need up to whole MiB: a need of 1 MiB plus one byte
        // reads as 2 MB.
        const qint64 need = addressSpaceNeed(cutOff);
        QTest::newRow("images that need more memory than there is")
            << cutOff << 1024 * mib
            << QStringLiteral(
                   "its images would need %1 MB, more than the 1024 MB this computer can give")
                   .arg((need + mib - 1) / mib);
    }

    void aRefusedStackFileIsNamedInAWarning()
    {
        QFETCH(StackFileContents, stack);
        QFETCH(qint64, memoryLimit);
        QFETCH(QString, reason);
        StackMemory::setLimitForTests(memoryLimit);
        // The name contains markup, so the path shows literally in the warning only if the box
        // uses plain text, which the test checks below.
        const QString path = folder.write(stack, "<b>odd &amp; stack");
        bool windowShown = false;
        QWidget *parent = nullptr;
        Qt::TextFormat format = Qt::AutoText;
        ImageWindow *opened = nullptr;
        // The answer runs inside openWindow() while the warning is modal. It records the parent
        // and its visibility at that moment, since the window must already be shown when the
        // warning appears.
        ModalAnswerer answer([&](QWidget *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            parent = dialog->parentWidget();
            windowShown = parent && parent->isVisible();
            format = box ? box->textFormat() : Qt::AutoText;
            ModalAnswerer::pressButton(dialog, QStringLiteral("OK"));
        });
        WindowPtr window = openWindow(path);
        opened = window.get();
        QVERIFY(answer.answered());
        QCOMPARE(answer.seen().className, QStringLiteral("QMessageBox"));
        QCOMPARE(answer.seen().buttons, QStringList({ "OK" }));
        QVERIFY2(answer.seen().text.contains(path), qPrintable(answer.seen().text));
        QVERIFY2(answer.seen().text.contains(reason), qPrintable(answer.seen().text));
        // Compared after openWindow() returns, since opened is still null while the dialog is
        // answered.
        QCOMPARE(parent, opened);
        QVERIFY(windowShown);
        QCOMPARE(format, Qt::PlainText);

        // A refused file leaves no images, preview, neighbours, buffer or open file behind.
        QVERIFY(window->veloriaStack->images.isEmpty());
        QVERIFY(window->previewImage.isNull());
        QVERIFY(window->neighborImages.isEmpty());
        QVERIFY(window->stackBuffer.isEmpty());
        QVERIFY(!window->stackFile.isOpen());
        QVERIFY(window->statWindow->isVisible());
        // Clicking "Load Stack" on a refused file shows the slider but creates no load timer.
        QTest::mouseClick(window->loadButton, Qt::LeftButton);
        QVERIFY(window->stackSlider->isVisible());
        QCOMPARE(window->loadTimer, nullptr);
    }

    // The memory a stack takes, the neighbours among its images: the test's
    // limit stands for the machine's address space and resident memory.
    void aStackLoadsWithinTheMemoryLimitOnly_data()
    {
        QTest::addColumn<bool>("neighbors");
        QTest::addColumn<qint64>("slack"); // the limit less the need
        QTest::addColumn<bool>("loads");

        QTest::newRow("exactly the need") << false << qint64(0) << true;
        QTest::newRow("a byte less") << false << qint64(-1) << false;
        QTest::newRow("with neighbours, exactly the need") << true << qint64(0) << true;
        QTest::newRow("with neighbours, a byte less") << true << qint64(-1) << false;
    }

    void aStackLoadsWithinTheMemoryLimitOnly()
    {
        QFETCH(bool, neighbors);
        QFETCH(qint64, slack);
        QFETCH(bool, loads);
        const StackFileContents stack = makeTestStack(4, neighbors, 64, 48);
        // The need is computed while cleanup's limit of 0 is in force, then the limit is set to
        // the need plus the row's slack, either exactly the need or one byte under.
        const qint64 need = addressSpaceNeed(stack);
        StackMemory::setLimitForTests(need + slack);
        ModalAnswerer answer(
            [](QWidget *dialog) { ModalAnswerer::pressButton(dialog, QStringLiteral("OK")); });
        WindowPtr window
            = openWindow(folder.write(stack, QString::fromLatin1(QTest::currentDataTag())));

        QCOMPARE(answer.answered(), !loads);
        QCOMPARE(answer.seen().text.contains(QStringLiteral("its images would need")), !loads);
        QCOMPARE(window->previewImage.isNull(), !loads);
        // A stack with neighbours that loads yields nine neighbour images; a refused one yields
        // none.
        QCOMPARE(window->neighborImages.size(), loads && neighbors ? 9 : 0);
        if (loads) {
            QVERIFY(loadStack(window.get()));
            QCOMPARE(window->veloriaStack->images.size(), 4);
        } else {
            QTest::mouseClick(window->loadButton, Qt::LeftButton);
            QCOMPARE(window->loadTimer, nullptr);
        }
    }

    // The program quits while a long load is under way; the window itself is
    // never deleted, as in the program. Last: it runs the application's loop.
    void quittingDuringALoadStopsItsThreads()
    {
        // Five hundred images keep the load running long enough to quit in the middle of it.
        WindowPtr window = openWindow(folder.write(makeTestStack(500, false), "five hundred"));
        const qsizetype before = runningThreads();
        qsizetype during = 0;
        // Quit as the second image arrives.
        connect(window->stackSlider, &QSlider::valueChanged, window.get(), [&](int value) {
            // Value 1 is the slider's first step in the load, so the thread count is taken while
            // the load is under way.
            if (value == 1) {
                during = runningThreads();
                QCoreApplication::quit();
            }
        });
        QTest::mouseClick(window->loadButton, Qt::LeftButton);
        // exec() returns once quit() runs from the slot above, with the load still unfinished.
        QCoreApplication::exec();

        QCOMPARE(runningThreads(), before);
        QVERIFY(!window->loadTimer->isActive());
        const qsizetype added = window->veloriaStack->images.size();
        // Some images but not all must have arrived, showing that quitting interrupted the load.
        QVERIFY2(added > 0 && added < 500, qPrintable(QString::number(added)));
        // When the load started no thread of its own, the comparison with the count before proves
        // nothing, so the test is skipped.
        if (during == before)
            QSKIP("the load started no thread of its own on this machine");
    }
};

// QTEST_MAIN supplies main() for this test class. The moc include that follows is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestImageWindowLoad)
#include "tst_imagewindow_load.moc"
