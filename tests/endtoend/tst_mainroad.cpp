// The main road of the program as a new user takes it, through the real
// windows, against the stand-in service serving the sample-data maker's own
// output: connect, pick a job, download one of its stacks, pick it in the
// local list, "Analyze", "Load Stack", trace a mark and "Save Entire Stack".

#include "imagewindow.h"
#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "sampledata.h"
#include "stackneighborwin.h"
#include "standinservice.h"
#include "statwindow.h"
#include "testfiles.h"
#include "veloriastack.h"
#include "veloriawin.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

using namespace MainWindowTest;

namespace {

const QSize fieldSize(640, 480);

// Header line k (1 to 10) of a stack file, as words.
QStringList headerLine(const QByteArray &file, int k)
{
    return QString::fromLatin1(file.split('\n').value(k - 1))
        .simplified()
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QList<int> values(const QSignalSpy &spy)
{
    QList<int> seen;
    for (const QList<QVariant> &arguments : spy)
        seen << arguments.first().toInt();
    return seen;
}

// A closed outline dragged around the rectangle, in steps as a mouse sends
// them; returns the points the cursor passed.
QList<QPoint> traceRectangle(QWidget *widget, const QRect &box)
{
    const QList<QPoint> corners
        = { box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft() };
    QList<QPoint> passed { corners.first() };
    QTest::mousePress(widget, Qt::LeftButton, {}, corners.first());
    for (int side = 0; side < 3; ++side) {
        const QPoint from = corners.at(side), to = corners.at(side + 1);
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = from + (to - from) * step / 10;
            QTest::mouseMove(widget, at);
            passed << at;
        }
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, corners.last());
    return passed;
}

} // namespace

class TestMainRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fromConnectToSavedStack();

private:
    QString dataPath(const QString &relative) const { return m_data.filePath(relative); }

    QTemporaryDir m_data;
    QTemporaryDir m_home;
    std::unique_ptr<StandinService> m_service;
};

void TestMainRoad::initTestCase()
{
    QVERIFY(m_data.isValid());
    QString error;
    QVERIFY2(writeSampleData(m_data.path(), 1, &error), qPrintable(error));
    m_service = std::make_unique<StandinService>(m_data.path());
    QVERIFY(m_service->isRunning());
    // The list password the demo presets is the one its data folder holds.
    const QByteArray password
        = TestFiles::readFile(dataPath(QStringLiteral("password.txt"))).trimmed();
    QVERIFY(!password.isEmpty());
    QVERIFY(prepareHome(m_home, m_service->host(), password));
    // Saved stacks go to a location already chosen, as the stacks do.
    QVERIFY(TestFiles::writeFile(
        m_home.filePath(QStringLiteral(".jpgprefs")), QFile::encodeName(m_home.filePath("saved"))));
    QVERIFY(QDir(m_home.path()).mkdir(QStringLiteral("saved")));
}

void TestMainRoad::cleanupTestCase()
{
    qDeleteAll(analysisWindows());
    m_service.reset();
}

void TestMainRoad::fromConnectToSavedStack()
{
    auto win = std::make_unique<VeloriaWin>();
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    QTRY_VERIFY(poolIsIdle(*win));

    // "Connect to Jobs" lists the counting jobs.
    QTest::mouseClick(win->connectButton, Qt::LeftButton);
    // Each job once; without the slide database a row says so beside them.
    const auto rowsNamed = [&](const QString &name) {
        return win->joblistView->findItems(name, Qt::MatchExactly, 0);
    };
    QTRY_VERIFY_WITH_TIMEOUT(rowsNamed(QStringLiteral("HIPPO1")).size() == 1, 20000);
    QCOMPARE(rowsNamed(QStringLiteral("CORTEX2")).size(), 1);
    QCOMPARE(rowsNamed(QStringLiteral("CEREB3")).size(), 1);
    const QList<QTreeWidgetItem *> jobs = rowsNamed(QStringLiteral("HIPPO1"));

    // A job's stacks fill the server list.
    QTest::mouseClick(win->joblistView->viewport(), Qt::LeftButton, {},
        centreOf(win->joblistView, win->joblistView->indexFromItem(jobs.first())));
    const QStringList served
        = QString::fromLatin1(TestFiles::readFile(dataPath("jobs/HIPPO1/stacks.txt")))
              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(served.size(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(win->serverstackBox->count(), served.size(), 20000);
    QTRY_VERIFY(poolIsIdle(*win));

    // Download the first one (the one with neighbour images), slowly enough to
    // watch both bars.
    const QListWidgetItem *row = win->serverstackBox->item(0);
    const QString stack = row->text();
    QVERIFY(served.contains(stack));
    const QByteArray stackFile = TestFiles::readFile(dataPath(QStringLiteral("stacks/") + stack));
    m_service->sendSlowly(QStringLiteral("/stacks/*"), 64 * 1024, 15);
    QTest::mouseClick(win->serverstackBox->viewport(), Qt::LeftButton, {},
        centreOf(win->serverstackBox, win->serverstackBox->indexFromItem(row)));
    QVERIFY(row->isSelected());
    QSignalSpy stackBar(win->stackProgress, &QProgressBar::valueChanged);
    QSignalSpy jobBar(win->jobProgress, &QProgressBar::valueChanged);
    QTest::mouseClick(win->dloadselectedButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(win->statusLabel->text(), QStringLiteral("Job done."), 60000);

    // The stack bar went through the file's bytes as they came.
    const QList<int> stackValues = values(stackBar);
    QVERIFY2(std::any_of(stackValues.begin(), stackValues.end(),
                 [&](int v) { return v > 0 && v < stackFile.size(); }),
        qPrintable(QStringLiteral("%1 values").arg(stackValues.size())));
    QVERIFY(stackValues.contains(int(stackFile.size())));
    const QList<int> jobValues = values(jobBar);
    QVERIFY(std::any_of(jobValues.begin(), jobValues.end(), [](int v) { return v > 0; }));

    const QString stacksFolder = m_home.filePath(QStringLiteral("location/stacks"));
    QCOMPARE(TestFiles::readFile(stacksFolder + u'/' + stack), stackFile);
    QVERIFY(TestFiles::readFile(m_home.filePath(QStringLiteral(".localjobs")))
                .contains("*HIPPO1\n" + stack.toLatin1() + '\n'));
    QVERIFY(localListLines(*win).contains(QStringLiteral("  ") + stack));

    // Picking it in the local list shows its header's numbers on the
    // "Image Analyze" page; a double click on its job shows the job's stacks.
    const QList<QTreeWidgetItem *> local
        = win->clientstackListView->findItems(stack, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(local.size(), 1);
    QTreeWidgetItem *localJob = local.first()->parent();
    QVERIFY(localJob);
    QCOMPARE(localJob->text(0), QStringLiteral("HIPPO1"));
    if (!localJob->isExpanded()) {
        // A double click as the window system sends it: a click, then the
        // second press as a double click.
        const QPoint onJob
            = centreOf(win->clientstackListView, win->clientstackListView->indexFromItem(localJob));
        QTest::mouseClick(win->clientstackListView->viewport(), Qt::LeftButton, {}, onJob);
        QTest::mouseDClick(win->clientstackListView->viewport(), Qt::LeftButton, {}, onJob);
    }
    QVERIFY(localJob->isExpanded());
    auto *pages = win->findChild<QTabWidget *>(QStringLiteral("tabWidget3"));
    QVERIFY(pages);
    const int analyzePage = pages->indexOf(win->findChild<QWidget *>(QStringLiteral("tab_2")));
    QCOMPARE(pages->tabText(analyzePage), QStringLiteral("Image Analyze"));
    QTest::mouseClick(
        pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(analyzePage).center());
    QVERIFY(win->countButton->isVisible());
    QTest::mouseClick(win->clientstackListView->viewport(), Qt::LeftButton, {},
        centreOf(win->clientstackListView, win->clientstackListView->indexFromItem(local.first())));
    QVERIFY(local.first()->isSelected());

    const QStringList line5 = headerLine(stackFile, 5);
    const QStringList line8 = headerLine(stackFile, 8);
    const QStringList line9 = headerLine(stackFile, 9);
    const int imageCount = headerLine(stackFile, 10).value(0).toInt();
    const float pixResX = line8.value(2).toFloat(), pixResY = line8.value(3).toFloat();
    QVERIFY(pixResX > 0.0f && pixResY > 0.0f && imageCount > 0);
    QCOMPARE(win->slideLabel->text(), headerLine(stackFile, 2).value(0));
    QCOMPARE(win->prxLabel->text(), QString::number(pixResX, 'f', 5) + QStringLiteral(" µm / px"));
    QCOMPARE(win->pryLabel->text(), QString::number(pixResY, 'f', 5) + QStringLiteral(" µm / px"));
    QCOMPARE(win->xLabel->text(),
        QString::number(line9.value(0).toDouble() / 10000.0, 'f', 4) + QStringLiteral(" mm"));
    QCOMPARE(win->yLabel->text(),
        QString::number(line9.value(1).toDouble() / 10000.0, 'f', 4) + QStringLiteral(" mm"));
    const QString description = win->imageInfo->text();
    QVERIFY2(description.contains(QStringLiteral(" optics with a %1 objective")
                                      .arg(QString::number(line5.value(0).toDouble(), 'f', 1))),
        qPrintable(description));
    QVERIFY2(
        description.endsWith(QStringLiteral("There are %1 images in this stack.").arg(imageCount)),
        qPrintable(description));

    // "Analyze", then "Load Stack": every image, at the window's size.
    QTest::mouseClick(win->countButton, Qt::LeftButton);
    ImageWindow *analysis = win->imageWindow;
    QVERIFY(analysis);
    QVERIFY(QTest::qWaitForWindowExposed(analysis));
    QSignalSpy loaded(analysis, &ImageWindow::infoFromStack);
    QTest::mouseClick(analysis->loadButton, Qt::LeftButton);
    QVERIFY(loaded.count() == 1 || loaded.wait(30000));
    VeloriaStack *view = analysis->veloriaStack;
    QCOMPARE(view->images.size(), imageCount);
    for (const QImage &image : std::as_const(view->images))
        QCOMPARE(image.size(), fieldSize);
    QCOMPARE(analysis->neighborImages.size(), 9);
    for (const QImage &image : std::as_const(analysis->neighborImages))
        QCOMPARE(image.size(), fieldSize);
    QCOMPARE(view->size(), fieldSize);

    // A mark traced on the right of the field, where smaller images would
    // leave no ink: the ink lies under the cursor.
    const QRect box(QPoint(420, 300), QPoint(560, 400));
    const QList<QPoint> passed = traceRectangle(view, box);
    QCOMPARE(view->markCount, 1);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), fieldSize);
    for (const QPoint &point : passed)
        QVERIFY2(shown.pixel(point) == qRgb(255, 255, 255),
            qPrintable(QStringLiteral("no ink at %1, %2").arg(point.x()).arg(point.y())));

    // The statistics window lists its area in square micrometres from the
    // header's pixel size: inside the outline lie the rows strictly between
    // its top and bottom edges, each as wide as the box.
    const double pixels = double(box.height() - 2) * (box.width() - 1);
    const double area = pixels * double(pixResX) * double(pixResY);
    const double perimeter
        = 2.0 * ((box.width() - 1) * double(pixResX) + (box.height() - 1) * double(pixResY));
    QTableWidget *table = analysis->statWindow->statTable;
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(),
        QStringLiteral("%1.1").arg(view->currentIndex, 2, 10, QLatin1Char('0')));
    QCOMPARE(table->item(0, 1)->text(), QString::number(area, 'f', 2));
    QCOMPARE(table->item(0, 2)->text(), QString::number(perimeter, 'f', 2));

    // "Save Entire Stack" writes every image, at its size.
    std::unique_ptr<ModalAnswerer> savedBox(ModalAnswerer::pressing(QStringLiteral("OK")));
    QTest::mouseClick(analysis->saveStackButton, Qt::LeftButton);
    QVERIFY(savedBox->answered());
    QCOMPARE(savedBox->seen().caption, QStringLiteral("Stack saved"));
    const QDir saved(m_home.filePath(QStringLiteral("saved/jpgs/")) + stack);
    QCOMPARE(saved.entryList(QDir::Files).size(), imageCount);
    for (int k = 1; k <= imageCount; ++k) {
        const QImage image(saved.filePath(QStringLiteral("%1.jpg").arg(k)));
        QCOMPARE(image.size(), fieldSize);
    }

    // The two windows outlive the analysis window in the program.
    delete analysis->statWindow;
    delete analysis->neighborWindow;
    QTRY_VERIFY(poolIsIdle(*win));
}

QTEST_MAIN(TestMainRoad)
#include "tst_mainroad.moc"
