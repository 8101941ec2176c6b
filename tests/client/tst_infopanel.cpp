// The stack information panel of the main window, "Analyze" and the
// counting-box controls, on stack files in a throw-away stacks folder.

#include "hostilefiles.h"
#include "imagewindow.h"
#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "stackfilewriter.h"
#include "testfiles.h"
#include "testhome.h"
#include "veloriastack.h"
#include "veloriawin.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <climits>
#include <memory>

namespace {

// A small stack whose header fields the tests then set.
StackFileContents stackWith(float pixResX, int imageCount = 4)
{
    // The small stack from makeTestStack, with the given image count and its x resolution set. The
    // other header fields keep makeTestStack's values until a test sets them.
    StackFileContents contents = makeTestStack(imageCount, false);
    contents.pixResX = pixResX;
    return contents;
}

// The status line Analyze leaves when no stack file is selected.
const QString noStackText = QStringLiteral("Cannot analyze... there is no stack selected.");

} // namespace

// Each test writes its stack files into a fresh home, then starts a main window over them, so the
// window's start-up list reads what the test wrote.
class TestInfoPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectingAStackShowsItsHeader();
    void headerSentenceDescribesCameraAndOptics();
    void headerTextsAreShownAsPlainText();
    void selectionWithoutReadableStackKeepsThePanel_data();
    void selectionWithoutReadableStackKeepsThePanel();
    void nonRegularFilesAreNeverWaitedFor_data();
    void nonRegularFilesAreNeverWaitedFor();
    void tooLargeStackShowsItsHeaderButIsNotAnalyzed();
    void windowRecordFillsThePanel();
    void analyzeOpensTheSelectedStack();
    void analyzeWithoutStackShowsWhy_data();
    void analyzeWithoutStackShowsWhy();
    void twoAnalyzeWindowsStayConnected();
    void resizeBringsFieldsInLine_data();
    void resizeBringsFieldsInLine();
    void resizeToAnExtremeSideDrawsADefinedBox_data();
    void resizeToAnExtremeSideDrawsADefinedBox();
    void returnConvertsOneFieldIntoTheOther_data();
    void returnConvertsOneFieldIntoTheOther();
    void countingBoxCheckActsOnTheNewestWindow();

private:
    // Stack files live in the "stacks" folder that init makes under the current home.
    QString stackPath(const QString &name) const
    {
        return m_home->filePath(QStringLiteral("stacks/") + name);
    }
    // A later start with these stacks on disk, listed under the jobs file.
    std::unique_ptr<VeloriaWin> start(const QByteArray &jobsFile);
    // Picks the one tree item whose text is exactly the given text, at any depth, and makes it
    // current; a count other than one fails the test. A failed QCOMPARE or QVERIFY returns from
    // this helper only, so the caller runs on, but the test is already marked failed.
    static void select(VeloriaWin &win, const QString &text);
    // Selects the stack, then presses countButton, the Analyze control.
    static void analyze(VeloriaWin &win, const QString &stack);

    // Recreated by init for every test, so no stack or jobs file carries over from one test to the
    // next.
    std::unique_ptr<QTemporaryDir> m_home;
    // The settings folder, fixed for the run: the program keeps reading its
    // settings where it first found them.
    QTemporaryDir m_config;
    // Takes connections and never answers them.
    QTcpServer m_silent;
};

// Settings and the silent host are set once per run, before any window exists.
void TestInfoPanel::initTestCase()
{
    // The version request at start-up stays open, so no reply touches the
    // status line.
    QVERIFY(m_config.isValid());
    TestHome::useSettingsFolder(m_config.path());
    QVERIFY(TestHome::setSilentDefaultHost(m_silent));
}

// A fresh home per test, with its stacks folder made before any test writes into it.
void TestInfoPanel::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    TestHome::useHome(m_home->path());
    QVERIFY(QDir(m_home->path()).mkdir(QStringLiteral("stacks")));
}

void TestInfoPanel::cleanup()
{
    // The main window deletes only its newest analysis window; earlier ones
    // are left open by design.
    qDeleteAll(MainWindowTest::analysisWindows());
    // The windows go before the home, so none still refers to its files when the folder is
    // removed.
    m_home.reset();
}

// Records the home as the stacks location and writes the jobs file ".localjobs" that the local
// list is built from. The window is created only after both exist, because its start-up reads
// them. On a failed write the function returns null, which each caller checks with QVERIFY.
std::unique_ptr<VeloriaWin> TestInfoPanel::start(const QByteArray &jobsFile)
{
    if (!TestHome::storeLocation(m_home->path(), m_home->path())
        || !TestFiles::writeFile(m_home->filePath(QStringLiteral(".localjobs")), jobsFile))
        return nullptr;
    return std::make_unique<VeloriaWin>();
}

void TestInfoPanel::select(VeloriaWin &win, const QString &text)
{
    // MatchRecursive also reaches the stacks listed under a job item.
    const QList<QTreeWidgetItem *> items
        = win.clientstackListView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(items.size(), 1);
    win.clientstackListView->setCurrentItem(items.first());
    QVERIFY(items.first()->isSelected());
}

void TestInfoPanel::analyze(VeloriaWin &win, const QString &stack)
{
    select(win, stack);
    QTest::mouseClick(win.countButton, Qt::LeftButton);
}

// Header values become label texts. Resolutions get five decimals, and positions are divided by
// 10000 and shown as millimetres with four decimals, so 123456 gives 12.3456 and -5000 gives
// -0.5000. The counting box starts at 150 pixels.
void TestInfoPanel::selectingAStackShowsItsHeader()
{
    StackFileContents contents = stackWith(0.12345f);
    contents.slideName = "R77";
    contents.pixResY = 0.2f;
    contents.xPos = 123456.0f;
    contents.yPos = -5000.0f;
    contents.zPositions[0] = 1234.0f;
    QVERIFY(writeStackFileTo(stackPath("R77 1 2"), contents));
    auto win = start("*Job\nR77 1 2\n;");
    QVERIFY(win);
    const QString status = win->statusLabel->text();
    // As after a reply: before any, a stack pick reconnects and says so.
    win->connected = 1;

    select(*win, "R77 1 2");

    QCOMPARE(win->slideLabel->text(), QStringLiteral("R77"));
    QCOMPARE(win->prxLabel->text(), QStringLiteral("0.12345 µm / px"));
    QCOMPARE(win->pryLabel->text(), QStringLiteral("0.20000 µm / px"));
    QCOMPARE(win->xLabel->text(), QStringLiteral("12.3456 mm"));
    QCOMPARE(win->yLabel->text(), QStringLiteral("-0.5000 mm"));
    QCOMPARE(win->pixelCBoxEdit->text(), QStringLiteral("150"));
    // 150 pixels times 0.12345 µm is 18.5175, shown to two decimals as 18.52.
    QCOMPARE(win->micronCBoxEdit->text(), QStringLiteral("18.52"));
    // The record keeps the file's size on disk as an int.
    QCOMPARE(win->stackInfo.fileSize, int(QFileInfo(stackPath("R77 1 2")).size()));
    // The depth comes with the image index, which only an analysis window reads.
    QCOMPARE(win->zLabel->text(), QString());
    QCOMPARE(win->numCountLabel->text(), QStringLiteral("0"));
    // Selecting a stack leaves the status line as it was at start.
    QCOMPARE(win->statusLabel->text(), status);
}

// The objective is printed with one decimal and the optivar and aperture with two; the image count
// comes from the stack's 25 images.
void TestInfoPanel::headerSentenceDescribesCameraAndOptics()
{
    StackFileContents contents = stackWith(0.2f, 25);
    contents.cameraName = "CCD";
    contents.opticsName = "DIC";
    contents.objective = 100.0f;
    contents.optivar = 1.6f;
    contents.numAperture = 1.4f;
    QVERIFY(writeStackFileTo(stackPath("s"), contents));
    auto win = start("*Job\ns\n;");
    QVERIFY(win);

    select(*win, "s");

    QCOMPARE(win->imageInfo->text(),
        QStringLiteral("This image stack was captured with a CCD camera attached to a "
                       "microscope using DIC optics with a 100.0 objective, an optivar of "
                       "1.60, and a 1.40 numerical aperture. There are 25 images in this "
                       "stack."));
}

// Header texts that look like markup must be shown as typed. "<b>R</b" is also left unclosed, so
// any markup parsing would change it.
void TestInfoPanel::headerTextsAreShownAsPlainText()
{
    StackFileContents contents = stackWith(0.2f);
    contents.slideName = "<b>R</b";
    contents.cameraName = "<b>CCD</b>";
    QVERIFY(writeStackFileTo(stackPath("s"), contents));
    auto win = start("*Job\ns\n;");
    QVERIFY(win);

    select(*win, "s");

    QCOMPARE(win->slideLabel->text(), QStringLiteral("<b>R</b"));
    QCOMPARE(win->slideLabel->textFormat(), Qt::PlainText);
    QVERIFY(win->imageInfo->text().contains(QStringLiteral("a <b>CCD</b> camera")));
    QCOMPARE(win->imageInfo->textFormat(), Qt::PlainText);
}

// removeSecond deletes the second stack's file after the list was read, so the stack is listed but
// can no longer be opened.
void TestInfoPanel::selectionWithoutReadableStackKeepsThePanel_data()
{
    QTest::addColumn<QByteArray>("jobsFile");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("removeSecond");

    QTest::newRow("a job item") << QByteArray("*Job\nfirst\n;") << "Job" << false;
    QTest::newRow("a stack whose file has gone")
        << QByteArray("*Job\nfirst\nsecond\n;") << "second" << true;
    // The job's name would lead out of the stacks folder, to a readable stack.
    QTest::newRow("a job named like a path out of the folder")
        << QByteArray("*../second\nfirst\n;") << "../second" << false;
}

// In each row the panel first shows "first", and then the selection offers no stack to read. The
// panel must keep the first stack's header.
void TestInfoPanel::selectionWithoutReadableStackKeepsThePanel()
{
    QFETCH(QByteArray, jobsFile);
    QFETCH(QString, selected);
    QFETCH(bool, removeSecond);

    StackFileContents first = stackWith(0.35f);
    first.slideName = "FIRST";
    StackFileContents second = stackWith(0.5f);
    second.slideName = "SECOND";
    QVERIFY(writeStackFileTo(stackPath("first"), first));
    QVERIFY(writeStackFileTo(stackPath("second"), second));
    // A readable stack one level above the stacks folder, where "../second" would lead if the
    // job's name were joined to the folder. The panel must not show it.
    QVERIFY(writeStackFileTo(m_home->filePath("second"), second));
    auto win = start(jobsFile);
    QVERIFY(win);
    select(*win, "first");
    if (removeSecond)
        QVERIFY(QFile::remove(stackPath("second")));
    // A changed field, so the refresh checked below is visible.
    win->pixelCBoxEdit->setText("77");

    select(*win, selected);

    QCOMPARE(win->slideLabel->text(), QStringLiteral("FIRST"));
    QCOMPARE(win->prxLabel->text(), QStringLiteral("0.35000 µm / px"));
    // Refreshed from the unchanged record and the box.
    QCOMPARE(win->pixelCBoxEdit->text(), QStringLiteral("150"));
    // 150 pixels times 0.35 µm gives 52.50.
    QCOMPARE(win->micronCBoxEdit->text(), QStringLiteral("52.50"));
}

// replaced swaps the second stack's file for a FIFO after start-up has listed it. analyze presses
// Analyze instead of only selecting. listed is the local list as lines, with stacks indented under
// their job.
void TestInfoPanel::nonRegularFilesAreNeverWaitedFor_data()
{
    QTest::addColumn<QByteArray>("jobsFile");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("analyze");
    QTest::addColumn<QStringList>("listed");

    const QByteArray twoStacks("*Job\nfirst\nsecond\n;");
    const QStringList both { "Job", "  first", "  second" };
    // The local list names only regular files, so a FIFO meets the user as a
    // job's name, or as a listed stack whose file has been replaced since.
    QTest::newRow("header read of a job named like a FIFO") << QByteArray(
        "*pipe\nfirst\n;") << false << "pipe" << false << QStringList { "pipe", "  first" };
    QTest::newRow("header read of a stack that became a FIFO")
        << twoStacks << true << "second" << false << both;
    QTest::newRow("Analyze of a stack that became a FIFO")
        << twoStacks << true << "second" << true << both;
    // Here the FIFO is present at start-up, so the list leaves it out and shows the job with
    // "first" alone.
    QTest::newRow("the local list lists no FIFO")
        << QByteArray("*Job\nfirst\npipe\n;") << false << "first" << false
        << QStringList { "Job", "  first" };
}

void TestInfoPanel::nonRegularFilesAreNeverWaitedFor()
{
    QFETCH(QByteArray, jobsFile);
    QFETCH(bool, replaced);
    QFETCH(QString, selected);
    QFETCH(bool, analyze);
    QFETCH(QStringList, listed);

    StackFileContents first = stackWith(0.35f);
    first.slideName = "FIRST";
    QVERIFY(writeStackFileTo(stackPath("first"), first));
    QVERIFY(writeStackFileTo(stackPath("second"), stackWith(0.5f)));
    // Either the listed stack "second" or the new name "pipe" becomes the FIFO.
    const QString fifo = stackPath(replaced ? "second" : "pipe");
    std::unique_ptr<FifoGuard> guard;
    // Made before start, so start-up finds it already there.
    if (!replaced)
        guard = std::make_unique<FifoGuard>(fifo);
    auto win = start(jobsFile);
    QVERIFY(win);
    QCOMPARE(MainWindowTest::localListLines(*win), listed);
    select(*win, "first");
    // The second file is replaced only after the list exists and "first" is shown, so the FIFO is
    // reached through an item the list already holds.
    if (replaced) {
        QVERIFY(QFile::remove(fifo));
        guard = std::make_unique<FifoGuard>(fifo);
    }
    QVERIFY(guard->made());

    // Presses OK on the message box the analysis window shows, so the test is not held up by a
    // modal dialog.
    std::unique_ptr<ModalAnswerer> answer(ModalAnswerer::pressing(QStringLiteral("OK"), 3000));
    if (analyze)
        TestInfoPanel::analyze(*win, selected);
    else
        select(*win, selected);

    // The guard reports whether something opened the FIFO for reading and was left waiting for a
    // writer.
    QVERIFY2(!guard->releasedAReader(), "waited for a writer to the FIFO");
    QCOMPARE(win->slideLabel->text(), QStringLiteral("FIRST"));
    QCOMPARE(win->prxLabel->text(), QStringLiteral("0.35000 µm / px"));
    // The analysis window says why it shows nothing.
    QCOMPARE(answer->answered(), analyze);
    if (analyze) {
        QCOMPARE(answer->seen().caption, QStringLiteral("Stack file not readable"));
        QCOMPARE(answer->seen().text,
            QStringLiteral("The stack file ") + fifo
                + QStringLiteral(" cannot be read: it is not a regular file."));
        // The analysis window loaded no images from the FIFO.
        QVERIFY(win->imageWindow->veloriaStack->images.isEmpty());
    }
}

// The header read takes the first block of a file of any size; only the
// analysis window, which reads the whole file, refuses one beyond its offsets.
void TestInfoPanel::tooLargeStackShowsItsHeaderButIsNotAnalyzed()
{
    StackFileContents big = stackWith(0.35f);
    big.slideName = "BIG";
    QVERIFY(writeStackFileTo(stackPath("big"), big));
    // Sparse after its header: its size beyond the reader's, its disk use nothing.
    QVERIFY(QFile::resize(stackPath("big"), qint64(INT_MAX) + 1));
    auto win = start("*Job\nbig\n;");
    QVERIFY(win);
    select(*win, "big");
    QCOMPARE(win->slideLabel->text(), QStringLiteral("BIG"));
    QCOMPARE(win->prxLabel->text(), QStringLiteral("0.35000 µm / px"));
    // The record's size is an int; the file counts as the largest.
    QCOMPARE(win->stackInfo.fileSize, INT_MAX);
    // Watches the file for reads, so the check below can tell whether Analyze read the file before
    // refusing it.
    ReadWatch reads(stackPath("big"));
    QVERIFY(reads.watching());

    // The refusal arrives as a message box, and OK closes it.
    std::unique_ptr<ModalAnswerer> answer(ModalAnswerer::pressing(QStringLiteral("OK")));
    analyze(*win, "big");

    QVERIFY(answer->answered());
    QCOMPARE(answer->seen().text,
        QStringLiteral("The stack file ") + stackPath("big")
            + QStringLiteral(" cannot be read: the file is too large for a stack file."));
    QVERIFY2(!reads.wasRead(), "the analysis window read the file");
    QCOMPARE(win->slideLabel->text(), QStringLiteral("BIG"));
    // Nothing of the file was buffered, and the file was not left open.
    QVERIFY(win->imageWindow->stackBuffer.isEmpty());
    QVERIFY(!win->imageWindow->stackFile.isOpen());
}

// The record reaches the panel through the image window's infoFromStack signal, emitted here
// directly without loading a stack.
void TestInfoPanel::windowRecordFillsThePanel()
{
    auto win = start("");
    QVERIFY(win);
    // A text that the record must leave as it is, checked at the end.
    win->imageInfo->setText("kept");
    // The count label takes the window's mark count when the record arrives, so 7 shows.
    win->imageWindow->veloriaStack->markCount = 7;
    StackInfo info;
    info.slideName = "R9";
    info.pixResX = 0.35f;
    info.pixResY = 0.4f;
    info.xPos = 20000.0f;
    info.yPos = 123.0f;
    // The first depth, 1234, is shown divided by 10 as 123.4 µm; the whole list is kept in the
    // record.
    info.zPositions = { 1234.0f, 1300.0f, 0.0f };

    emit win->imageWindow->infoFromStack(info);

    QCOMPARE(win->statusLabel->text(), QStringLiteral("Getting info from stack..."));
    QCOMPARE(win->slideLabel->text(), QStringLiteral("R9"));
    QCOMPARE(win->prxLabel->text(), QStringLiteral("0.35000 µm / px"));
    QCOMPARE(win->pryLabel->text(), QStringLiteral("0.40000 µm / px"));
    // 20000 / 10000 gives 2.0000 mm, and 123 / 10000 gives 0.0123 mm.
    QCOMPARE(win->xLabel->text(), QStringLiteral("2.0000 mm"));
    QCOMPARE(win->yLabel->text(), QStringLiteral("0.0123 mm"));
    QCOMPARE(win->zLabel->text(), QStringLiteral("123.4 µm at top of tissue."));
    QCOMPARE(win->numCountLabel->text(), QStringLiteral("7"));
    QCOMPARE(win->pixelCBoxEdit->text(), QStringLiteral("150"));
    QCOMPARE(win->micronCBoxEdit->text(), QStringLiteral("52.50"));
    QCOMPARE(win->imageInfo->text(), QStringLiteral("kept"));
    QCOMPARE(win->stackInfo.zPositions, info.zPositions);
}

// Analyze replaces the hidden window the main window starts with by a new, visible top-level
// window on the selected stack, and it enables the box resize button.
void TestInfoPanel::analyzeOpensTheSelectedStack()
{
    StackFileContents contents = stackWith(0.35f, 6);
    contents.pixResY = 0.36f;
    contents.zPositions[0] = 1234.0f;
    QVERIFY(writeStackFileTo(stackPath("R1 10 20"), contents));
    auto win = start("*Job\nR1 10 20\n;");
    QVERIFY(win);
    // The window held before Analyze; it stays in existence, hidden.
    ImageWindow *hidden = win->imageWindow;
    QVERIFY(!win->changeButton->isEnabled());

    analyze(*win, "R1 10 20");

    QCOMPARE(win->pixelCBoxEdit->text(), QStringLiteral("150"));
    QCOMPARE(win->micronCBoxEdit->text(), QStringLiteral("52.50"));
    QVERIFY(win->changeButton->isEnabled());
    ImageWindow *window = win->imageWindow;
    QVERIFY(window != hidden);
    // It has no parent, so it is a separate top-level window.
    QVERIFY(!window->parent());
    QVERIFY(window->isVisible());
    QVERIFY(!hidden->isVisible());
    const QString path = stackPath("R1 10 20");
    QCOMPARE(window->windowTitle(), QStringLiteral("Zelva 3-D 1.7 - ") + path);
    QCOMPARE(window->pixResX, 0.35f);
    QCOMPARE(window->pixResY, 0.36f);
    // The window's stack is given the file's own path and the stack's name.
    QCOMPARE(window->veloriaStack->tempFile, path);
    QCOMPARE(window->veloriaStack->stackName, QStringLiteral("R1 10 20"));

    // Loading the stack in the window sends its record back to the panel.
    auto *loadButton = window->findChild<QToolButton *>("loadButton");
    QVERIFY(loadButton);
    QTest::mouseClick(loadButton, Qt::LeftButton);
    // The record comes back through the event loop, so QTRY_COMPARE polls until the depth label
    // shows it or its timeout ends.
    QTRY_COMPARE(win->zLabel->text(), QStringLiteral("123.4 µm at top of tissue."));
    QCOMPARE(win->statusLabel->text(), QStringLiteral("Getting info from stack..."));
    // The record carries the six images of the file.
    QCOMPARE(win->stackInfo.imageCount, 6);
}

// A null string means no item is selected at all.
void TestInfoPanel::analyzeWithoutStackShowsWhy_data()
{
    QTest::addColumn<QString>("selected");
    QTest::newRow("nothing selected") << QString();
    QTest::newRow("a job item") << QStringLiteral("Job");
}

void TestInfoPanel::analyzeWithoutStackShowsWhy()
{
    QFETCH(QString, selected);
    QVERIFY(writeStackFileTo(stackPath("s"), stackWith(0.35f)));
    auto win = start("*Job\ns\n;");
    QVERIFY(win);
    if (!selected.isNull())
        select(*win, selected);
    ImageWindow *before = win->imageWindow;
    // A value the fields would lose if Analyze went on to reset the box.
    win->pixelCBoxEdit->setText("99");
    // Counted first, so the check below shows that no analysis window was made.
    const int windows = MainWindowTest::analysisWindows().size();

    QTest::mouseClick(win->countButton, Qt::LeftButton);

    QCOMPARE(win->statusLabel->text(), noStackText);
    QCOMPARE(win->imageWindow, before);
    QCOMPARE(MainWindowTest::analysisWindows().size(), windows);
    QVERIFY(!win->changeButton->isEnabled());
    QCOMPARE(win->pixelCBoxEdit->text(), QStringLiteral("99"));
}

// The main window keeps only its newest analysis window as imageWindow, yet the first window must
// still send its marks and counts to the panel.
void TestInfoPanel::twoAnalyzeWindowsStayConnected()
{
    QVERIFY(writeStackFileTo(stackPath("s"), stackWith(0.35f)));
    auto win = start("*Job\ns\n;");
    QVERIFY(win);

    analyze(*win, "s");
    ImageWindow *first = win->imageWindow;
    analyze(*win, "s");
    ImageWindow *second = win->imageWindow;

    QVERIFY(first != second);
    QVERIFY(first->isVisible());
    QVERIFY(second->isVisible());
    // A mark made in the first window still reaches the count.
    VeloriaStack *stack = first->veloriaStack;
    // An index of 0 or more is needed before the drag below, which is expected to add a mark.
    QVERIFY(stack->currentIndex >= 0);
    // A press, move and release from (5, 5) to (12, 9) counts as one mark.
    QTest::mousePress(stack, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(stack, QPoint(12, 9));
    QTest::mouseRelease(stack, Qt::LeftButton, {}, QPoint(12, 9));
    QCOMPARE(stack->markCount, 1);
    QCOMPARE(win->numCountLabel->text(), QStringLiteral("1"));
    // And so does the first window's own count signal.
    emit first->countChanged(4);
    QCOMPARE(win->numCountLabel->text(), QStringLiteral("4"));
}

// In each row the box is at 150 pixels, which is 52.50 µm at 0.35 µm a pixel, and one field is
// changed. The Change button recomputes the other field from it and resizes the box.
void TestInfoPanel::resizeBringsFieldsInLine_data()
{
    QTest::addColumn<QString>("pixels");
    QTest::addColumn<QString>("microns");
    QTest::addColumn<QString>("pixelsAfter");
    QTest::addColumn<QString>("micronsAfter");
    QTest::addColumn<int>("boxSide");

    // 70 / 0.35 gives 200 pixels, and the typed micrometres stay as they are.
    QTest::newRow("micrometres changed to 70.00") << "150"
                                                  << "70.00"
                                                  << "200"
                                                  << "70.00" << 200;
    // 52 / 0.35 is 148.57, truncated to 148, while the typed 52 stays.
    QTest::newRow("micrometres changed to 52") << "150"
                                               << "52"
                                               << "148"
                                               << "52" << 148;
    QTest::newRow("pixels changed to 200") << "200"
                                           << "52.50"
                                           << "200"
                                           << "70.00" << 200;
    // 150.5 is not an int, so the box stays at 150. The micrometres still follow: 150.5 × 0.35 =
    // 52.675, shown as 52.67.
    QTest::newRow("pixels not an integer: no resize") << "150.5"
                                                      << "52.50"
                                                      << "150.5"
                                                      << "52.67" << 150;
    // Text that is not a number leaves both fields and the box unchanged.
    QTest::newRow("letters: nothing changes") << "abc"
                                              << "52.50"
                                              << "abc"
                                              << "52.50" << 150;
}

void TestInfoPanel::resizeBringsFieldsInLine()
{
    QFETCH(QString, pixels);
    QFETCH(QString, microns);
    QFETCH(QString, pixelsAfter);
    QFETCH(QString, micronsAfter);
    QFETCH(int, boxSide);

    QVERIFY(writeStackFileTo(stackPath("s"), stackWith(0.35f)));
    auto win = start("*Job\ns\n;");
    QVERIFY(win);
    // The window from before Analyze, whose box must keep its size.
    ImageWindow *hidden = win->imageWindow;
    analyze(*win, "s");
    QCOMPARE(win->imageWindow->veloriaStack->cboxSize, 150);
    win->pixelCBoxEdit->setText(pixels);
    win->micronCBoxEdit->setText(microns);

    QTest::mouseClick(win->changeButton, Qt::LeftButton);

    QCOMPARE(win->pixelCBoxEdit->text(), pixelsAfter);
    QCOMPARE(win->micronCBoxEdit->text(), micronsAfter);
    QCOMPARE(win->imageWindow->veloriaStack->cboxSize, boxSide);
    // Only the newest analysis window's box is resized.
    QCOMPARE(hidden->veloriaStack->cboxSize, 150);
}

void TestInfoPanel::resizeToAnExtremeSideDrawsADefinedBox_data()
{
    QTest::addColumn<QString>("pixels");
    QTest::addColumn<QString>("microns");

    // The int limits themselves, used as pixel sides.
    QTest::newRow("pixels at the int minimum") << "-2147483648"
                                               << "52.50";
    QTest::newRow("pixels at the int maximum") << "2147483647"
                                               << "52.50";
    // At 0.35 micrometres per pixel these are the pixel sides nearest the ends.
    QTest::newRow("micrometres near the int minimum") << "150"
                                                      << "-751619200";
    QTest::newRow("micrometres near the int maximum") << "150"
                                                      << "751619200";
}

// Each row puts the box side far beyond the image, and the drawing must then show nothing of the
// box.
void TestInfoPanel::resizeToAnExtremeSideDrawsADefinedBox()
{
    QFETCH(QString, pixels);
    QFETCH(QString, microns);

    // Images of the widget's size, so the box is drawn straight onto it.
    StackFileContents contents = makeTestStack(4, false, 640, 480);
    contents.pixResX = 0.35f;
    QVERIFY(writeStackFileTo(stackPath("s"), contents));
    auto win = start("*Job\ns\n;");
    QVERIFY(win);
    analyze(*win, "s");
    VeloriaStack *stack = win->imageWindow->veloriaStack;
    // Grabs the stack with and without the box, so the test knows the box shows at all and has a
    // picture of the image without one.
    const QImage withBox = stack->grab().toImage();
    stack->setCBoxState(false);
    const QImage withoutBox = stack->grab().toImage();
    QVERIFY(withBox != withoutBox);
    // The box is shown again before the resize.
    stack->setCBoxState(true);

    win->pixelCBoxEdit->setText(pixels);
    win->micronCBoxEdit->setText(microns);
    QTest::mouseClick(win->changeButton, Qt::LeftButton);

    // After the change the box takes the pixel field's value, whichever field was typed.
    QCOMPARE(stack->cboxSize, win->pixelCBoxEdit->text().toInt());
    // A side beyond 2^30 in size, far larger than the image.
    QVERIFY(qAbs(qint64(stack->cboxSize)) > (qint64(1) << 30));
    // Every edge of such a box lies far outside the image; none may end up
    // drawn along its border.
    QCOMPARE(stack->grab().toImage(), withoutBox);
}

// Return only converts: it writes the other field from the typed one and leaves the box size as it
// is.
void TestInfoPanel::returnConvertsOneFieldIntoTheOther_data()
{
    QTest::addColumn<float>("pixResX");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("otherAfter");

    // 200 × 0.35 = 70.00.
    QTest::newRow("pixels to micrometres") << 0.35f << "pixel"
                                           << "200"
                                           << "70.00";
    QTest::newRow("pixels with a fraction") << 0.35f << "pixel"
                                            << "150.5"
                                            << "52.67";
    // 52 / 0.35 is 148.57, truncated to 148; -52 gives -148, truncated toward zero.
    QTest::newRow("micrometres to pixels, truncated") << 0.35f << "micron"
                                                      << "52"
                                                      << "148";
    QTest::newRow("negative micrometres truncate toward zero") << 0.35f << "micron"
                                                               << "-52"
                                                               << "-148";
    // A field that is not a number leaves the other field as it was, here still "other".
    QTest::newRow("pixels not a number") << 0.35f << "pixel"
                                         << "x1"
                                         << "other";
    QTest::newRow("micrometres not a number") << 0.35f << "micron"
                                              << ""
                                              << "other";
    // With a resolution of 0 nothing is divided, so the pixels stay as they were, while pixels
    // times 0 give 0.00 micrometres.
    QTest::newRow("no resolution yet: pixels unchanged") << 0.0f << "micron"
                                                         << "70.00"
                                                         << "other";
    QTest::newRow("no resolution yet: micrometres are 0") << 0.0f << "pixel"
                                                          << "150"
                                                          << "0.00";
    // 70 / 1e-30 is far beyond an int, so the pixel field is left alone.
    QTest::newRow("a quotient beyond int range: pixels unchanged") << 1e-30f << "micron"
                                                                   << "70.00"
                                                                   << "other";
}

void TestInfoPanel::returnConvertsOneFieldIntoTheOther()
{
    QFETCH(float, pixResX);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, otherAfter);

    auto win = start("");
    QVERIFY(win);
    // The resolution is set straight into the record, with no stack loaded.
    win->stackInfo.pixResX = pixResX;
    const bool pixel = field == QLatin1String("pixel");
    QLineEdit *edit = pixel ? win->pixelCBoxEdit : win->micronCBoxEdit;
    QLineEdit *other = pixel ? win->micronCBoxEdit : win->pixelCBoxEdit;
    // A marker text, so any row in which this field is not written shows "other".
    other->setText("other");
    edit->setText(typed);

    QTest::keyClick(edit, Qt::Key_Return);

    QCOMPARE(other->text(), otherAfter);
    // The typed field is not rewritten.
    QCOMPARE(edit->text(), typed);
    // Return leaves the box at its initial 150; only the Change button resizes it.
    QCOMPARE(win->imageWindow->veloriaStack->cboxSize, 150);
}

// The check box acts only on the main window's current analysis window, the newest one.
void TestInfoPanel::countingBoxCheckActsOnTheNewestWindow()
{
    QVERIFY(writeStackFileTo(stackPath("s"), stackWith(0.35f)));
    auto win = start("*Job\ns\n;");
    QVERIFY(win);
    ImageWindow *hidden = win->imageWindow;
    // The box starts shown, so the first click hides it in the hidden initial window.
    QVERIFY(win->cbCheck->isChecked());
    QTest::mouseClick(win->cbCheck, Qt::LeftButton);
    QCOMPARE(hidden->veloriaStack->cboxShown, 0);

    analyze(*win, "s");
    ImageWindow *newest = win->imageWindow;
    // Both flags are cleared by hand, so any change after the next click can only come from the
    // check box.
    hidden->veloriaStack->cboxShown = 0;
    newest->veloriaStack->cboxShown = 0;
    // The click checks the box again, which shows it in the newest window alone.
    QTest::mouseClick(win->cbCheck, Qt::LeftButton);
    QCOMPARE(newest->veloriaStack->cboxShown, 1);
    QCOMPARE(hidden->veloriaStack->cboxShown, 0);
    QTest::mouseClick(win->cbCheck, Qt::LeftButton);
    QCOMPARE(newest->veloriaStack->cboxShown, 0);
}

// QTEST_MAIN makes a QApplication, which the windows need.
QTEST_MAIN(TestInfoPanel)
#include "tst_infopanel.moc"
