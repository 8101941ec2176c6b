/*
 * Tests counting mode after loadStack has filled the window: moving the depth slider against
 * committing with "Change Depth", the relative z label against "Zero Z", a window whose stack file
 * is absent, and "Clear Count". initTestCase writes two stacks once, 40 images and 2 images with
 * known z positions, and each test opens its own window.
 */
#include "tst_imagewindow_fixture.h"

#include <QLabel>
#include <QSlider>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>

// Counting mode: depth of field, relative z, "Zero Z", "Clear Count".
class TestImageWindowCounting : public QObject {
    Q_OBJECT

    StackFolder folder;
    QString fortyImages;
    // The 35 between the two positions shows as "3.50" from image 0 and as "-3.50" from image 1
    // once that image is made zero.
    QString twoImages; // z positions 100.0 and 135.0

private slots:
    void initTestCase()
    {
        fortyImages = folder.write(makeTestStack(40, false), "forty");
        StackFileContents two = makeTestStack(2, false);
        two.zPositions = { 100.0f, 135.0f };
        twoImages = folder.write(two, "two");
    }

    // Moving the depth slider leaves the stack widget's depth at 1. Changing the image then sets
    // the slider back to the committed depth, 1.
    void movingTheDepthSliderOnlyPreviews()
    {
        WindowPtr window = openWindow(fortyImages);
        QVERIFY(loadStack(window.get()));
        window->depthSlider->setValue(5);
        QCOMPARE(window->veloriaStack->depthOfField, 1);
        window->stackSlider->setValue(3);
        QCOMPARE(window->depthSlider->value(), 1);
        QCOMPARE(window->depthFocusLabel->text(), QStringLiteral("1"));
    }

    // "Change Depth" stores the slider's 5 as the committed depth, in the label and in the stack
    // widget, so a later change of image keeps the slider at 5.
    void changeDepthCommitsTheDepth()
    {
        WindowPtr window = openWindow(fortyImages);
        QVERIFY(loadStack(window.get()));
        window->depthSlider->setValue(5);
        QTest::mouseClick(window->changeDepthButton, Qt::LeftButton);
        QCOMPARE(window->committedDepth, 5);
        QCOMPARE(window->depthFocusLabel->text(), QStringLiteral("5"));
        QCOMPARE(window->veloriaStack->depthOfField, 5);
        window->stackSlider->setValue(7);
        QCOMPARE(window->depthSlider->value(), 5);
    }

    // zZero starts at image 0's z of 100. On image 1, 135 - 100 = 35 shows as "3.50". "Zero Z"
    // makes 135 the zero, and the label reads "0.0", with one decimal. Back on image 0, 100 - 135
    // = -35 shows as "-3.50".
    void zLabelIsRelativeToZeroZ()
    {
        WindowPtr window = openWindow(twoImages);
        QVERIFY(loadStack(window.get()));
        QCOMPARE(window->veloriaStack->zZero, 100.0f);
        window->stackSlider->setValue(1);
        QCOMPARE(window->relZLabel->text(), QStringLiteral("3.50"));
        QTest::mouseClick(window->zerozButton, Qt::LeftButton);
        QCOMPARE(window->relZLabel->text(), QStringLiteral("0.0"));
        QCOMPARE(window->veloriaStack->zZero, 135.0f);
        window->stackSlider->setValue(0);
        QCOMPARE(window->relZLabel->text(), QStringLiteral("-3.50"));
    }

    // The file does not exist, so no images load, yet statWindow is still shown. Load Stack still
    // switches modes but starts no load timer. With no images, the z label stays empty and "Zero
    // Z" leaves the hand-set 42 alone.
    void withoutAStackTheZLabelAndZeroStayAsTheyAre()
    {
        WindowPtr window = openWindow(folder.path("absent"));
        QVERIFY(window->statWindow->isVisible());
        QVERIFY(window->veloriaStack->images.isEmpty());
        window->show(); // as the main window does
        QTest::mouseClick(window->loadButton, Qt::LeftButton);
        QVERIFY(window->stackSlider->isVisible());
        QCOMPARE(window->loadTimer, nullptr);
        window->veloriaStack->zZero = 42.0f;
        window->stackSlider->setValue(20);
        QCOMPARE(window->relZLabel->text(), QString());
        QTest::mouseClick(window->zerozButton, Qt::LeftButton);
        QCOMPARE(window->veloriaStack->zZero, 42.0f);
        QCOMPARE(window->relZLabel->text(), QString());
    }

    void clearCountClearsMarksAndStatistics_data()
    {
        QTest::addColumn<bool>("withMark");
        QTest::newRow("no marks") << false;
        QTest::newRow("one closed mark") << true;
    }

    // One case draws a closed mark by pressing at (5,5) and releasing at (5,15), which gives one
    // stat row. The other case puts statistics text in directly. Either way, "Clear Count" emits
    // countChanged once with 0 and empties the marks, the stat list, the table and the text.
    void clearCountClearsMarksAndStatistics()
    {
        QFETCH(bool, withMark);
        WindowPtr window = openWindow(fortyImages);
        QVERIFY(loadStack(window.get()));
        if (withMark) {
            QTest::mousePress(window->veloriaStack, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseMove(window->veloriaStack, QPoint(20, 5));
            QTest::mouseMove(window->veloriaStack, QPoint(20, 15));
            QTest::mouseRelease(window->veloriaStack, Qt::LeftButton, {}, QPoint(5, 15));
            QCOMPARE(window->veloriaStack->markCount, 1);
            QCOMPARE(window->statWindow->statTable->rowCount(), 1);
        } else {
            window->statWindow->setText(
                { QStringLiteral("00.1\nArea=1.00 square µm\nPerimeter=2.00 µm") });
        }
        QSignalSpy count(window.get(), &ImageWindow::countChanged);
        QTest::mouseClick(window->clearButton, Qt::LeftButton);
        QCOMPARE(count.count(), 1);
        QCOMPARE(count.at(0).at(0).toInt(), 0);
        QCOMPARE(window->veloriaStack->markCount, 0);
        QVERIFY(window->veloriaStack->statList.isEmpty());
        QCOMPARE(window->statWindow->statTable->rowCount(), 0);
        QVERIFY(window->statWindow->statEdit->toPlainText().isEmpty());
    }
};

QTEST_MAIN(TestImageWindowCounting)
#include "tst_imagewindow_counting.moc"
