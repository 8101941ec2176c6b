// Both slide previews following the user's pick: a stack in the server stack
// list, a job, case or stack in the local list, over real loopback HTTP
// against the stand-in service.

#include "mainwindowtest.h"
#include "myhttp.h"
#include "slidepreviewtest.h"
#include "stackfilewriter.h"
#include "standinservice.h"
#include "testfiles.h"
#include "veloriahrp.h"
#include "veloriapreview.h"
#include "veloriawin.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Notes each reconnect with the low-resolution preview's slide at that moment.
class ReconnectingWin : public VeloriaWin {
public:
    // Holds one entry per call of handleConnectButton, oldest first; the tests compare the whole
    // list, so an empty list means no reconnect happened.
    QStringList reconnects;

    void handleConnectButton() override
    {
        // The slide is read before the base handler runs, so the entry shows where the
        // low-resolution preview pointed when the reconnect began;
        // pickBeforeAnyReplyReconnectsFirst expects it still empty there.
        reconnects << QStringLiteral("connect, preview at \"%1\"").arg(preview->slide);
        // The base handler still runs, so the window really reconnects to the service and its
        // requests reach the service's log.
        VeloriaWin::handleConnectButton();
    }
};

} // namespace

using namespace MainWindowTest;

// Each test gets a fresh ReconnectingWin from init. The service and the files put in initTestCase
// last for the whole suite. Tests drive the window through its server stack box, its local tree or
// its fields, then check the previews' fields and the requests the service logged.
class TestPreviewCoordination : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void serverStackPointsBothPreviews_data();
    void serverStackPointsBothPreviews();
    void stacksOfOneSlideFetchItsImagesOnce();
    void clickOnEmptySpaceChangesNothing();
    void quickClicksOnTwoSlidesShowTheSecond();
    void pickBeforeAnyReplyReconnectsFirst_data();
    void pickBeforeAnyReplyReconnectsFirst();
    void localJobFindsItsSlideAndScope_data();
    void localJobFindsItsSlideAndScope();
    void unnamedLocalJobFindsNothing();
    void localStackPointsPreviewsButNotStackLocation();
    void noLocalPickOnlyTurnsOffStackLocation();

private:
    void showStacks(const QStringList &rows);
    void clickStackRow(int row);
    void selectLocal(QTreeWidgetItem *item);
    QTreeWidgetItem *addLocalJob(const QString &name, const QStringList &stacks);
    QStringList fetches() const;

    // Home folder set up by prepareHome with the service's host; it lives as long as the test
    // object.
    QTemporaryDir home;
    StandinService service;
    // Held by pointer so init and cleanup can build and destroy one window per test.
    std::unique_ptr<ReconnectingWin> win;
};

void TestPreviewCoordination::initTestCase()
{
    QVERIFY(service.isRunning());
    QVERIFY(prepareHome(home, service.host(), "pw-previews"));

    QVERIFY(service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.7"));
    // A reconnect finds no jobs, so no job line asks the slide database.
    QVERIFY(service.put(QStringLiteral("jobs.txt"), ""));
    // Both stack lines of job J1 name slide R1.
    QVERIFY(service.put(QStringLiteral("jobs/J1/stacks.txt"), "R1 100 200\nR1 300 400\n"));
    QVERIFY(service.put(QStringLiteral("jobs/J1/scope.txt"), "olympus\n"));
    // Case 1234A's scope differs from J1's, so the local tests can tell which scope reply reached
    // the window.
    QVERIFY(service.put(QStringLiteral("cases/1234A/scope.txt"), "zeiss\n"));
    // One small image serves as both the small and the whole image of R1, R2 and 1234A; the tests
    // using these slides only check that they are fetched.
    const QByteArray jpeg = encodeJpeg(makeTestImage(2, 60, 40));
    for (const char *slide : { "R1", "R2", "1234A" }) {
        QVERIFY(service.put(QStringLiteral("small_slides/") + QLatin1String(slide), jpeg));
        QVERIFY(service.put(QStringLiteral("whole_slides/") + QLatin1String(slide), jpeg));
    }
    // Their stack size requests succeed, so the window stays connected.
    const QByteArray stack = writeStackFile(makeTestStack(2, false));
    for (const char *line : { "R1 100 200", "R1 300 400", "R2 500 600" })
        QVERIFY(service.put(QStringLiteral("stacks/") + QLatin1String(line), stack));

    // Two slides, each with images and a calibration of its own.
    for (const char *slide : { "R3", "R4" }) {
        // slide[1] - '0' gives 3 for R3 and 4 for R4, so the two slides' images are made from
        // different arguments and quickClicksOnTwoSlidesShowTheSecond can tell them apart.
        const QByteArray small = encodeJpeg(makeTestImage(slide[1] - '0', 60, 40));
        const QByteArray whole = encodeJpeg(makeTestImage(slide[1] - '0', 3060, 2036));
        QVERIFY(service.put(QStringLiteral("small_slides/") + QLatin1String(slide), small));
        QVERIFY(service.put(QStringLiteral("whole_slides/") + QLatin1String(slide), whole));
        // Both stack files carry the line that quickClicksOnTwoSlidesShowTheSecond clicks, the
        // same position on each slide.
        QVERIFY(service.put(
            QStringLiteral("stacks/") + QLatin1String(slide) + " 378350 251625", stack));
    }
    // Read as x, y pairs, R3's corners are (100, 200), (2900, 200), (100, 1900), (2900, 1900): a
    // 2800 by 1700 square with its middle at (1500, 1050). R4's calibration differs, so a preview
    // left with R3's calibration shows up in the checks.
    QVERIFY(service.put(QStringLiteral("fiducials/R3.olympus.new"),
        "100\n200\n2900\n200\n100\n1900\n2900\n1900\n"));
    QVERIFY(service.put(QStringLiteral("fiducials/R4.olympus.new"),
        "300\n100\n2900\n100\n300\n1900\n2900\n1900\n"));
}

void TestPreviewCoordination::init()
{
    // Rules left by an earlier test are cleared before the window starts, so its start-up requests
    // meet the plain files.
    service.clearRules();
    win = std::make_unique<ReconnectingWin>();
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    // Start-up requests are waited out and only then is the log cleared, so each test's request
    // checks see only what the test itself caused.
    QTRY_VERIFY(poolIsIdle(*win));
    service.clearLog();
    // Any reconnect a test triggers goes to the service, as the f=ja request checked in
    // pickBeforeAnyReplyReconnectsFirst shows.
    win->serverEdit->setText(service.host());
}

void TestPreviewCoordination::cleanup()
{
    // Waiting for the pool first means no request is still running when the window is destroyed.
    QTRY_VERIFY(poolIsIdle(*win));
    win.reset();
}

// What the previews fetched: the server's static paths.
QStringList TestPreviewCoordination::fetches() const
{
    // Only static file paths count here; script requests are checked separately through
    // scriptTargets.
    QStringList list = service.requestTargets().filter(
        QRegularExpression(QStringLiteral("^/(small_slides|whole_slides|fiducials)/")));
    // Sorted, so lists compare equal whatever order the replies came back in.
    list.sort();
    return list;
}

// As a stack list reply and a connect leave the window.
void TestPreviewCoordination::showStacks(const QStringList &rows)
{
    // With connected at 1 a pick triggers no reconnect; pickBeforeAnyReplyReconnectsFirst shows
    // that a pick made while it is 0 does.
    win->connected = 1;
    // "1" is the mode a connect leaves, as pickBeforeAnyReplyReconnectsFirst checks; the
    // local-list tests use "2".
    win->listMode = QStringLiteral("1");
    win->scope = QStringLiteral("olympus");
    // Both previews get the service root as host here; the local-list tests leave it unset and
    // rely on the scope reply to name the server.
    win->hiresPreview->setHost(service.url(QStringLiteral("/")));
    win->preview->setHost(service.url(QStringLiteral("/")));
    // Rows go into the box exactly as given, so tests can feed malformed lines.
    win->serverstackBox->addItems(rows);
}

void TestPreviewCoordination::clickStackRow(int row)
{
    // A real click through the viewport at the row's centre runs the view's own click handling,
    // the same path the click on empty space in clickOnEmptySpaceChangesNothing takes.
    QTest::mouseClick(win->serverstackBox->viewport(), Qt::LeftButton, {},
        centreOf(win->serverstackBox, win->serverstackBox->model()->index(row, 0)));
}

void TestPreviewCoordination::selectLocal(QTreeWidgetItem *item)
{
    win->clientstackListView->setCurrentItem(item);
    // Fails the test unless setting the current item also left it as the one selected item.
    QCOMPARE(win->clientstackListView->selectedItems(), QList<QTreeWidgetItem *> { item });
}

QTreeWidgetItem *TestPreviewCoordination::addLocalJob(
    const QString &name, const QStringList &stacks)
{
    // The new items belong to the tree and go away with the window.
    auto *job = new QTreeWidgetItem(win->clientstackListView, QStringList { name });
    for (const QString &stack : stacks)
        new QTreeWidgetItem(job, QStringList { stack });
    // Expanded so the stack rows under the job show in the tree.
    job->setExpanded(true);
    return job;
}

void TestPreviewCoordination::serverStackPointsBothPreviews_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("slide");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");

    // The expected x and y are the second and third words read as whole numbers; the first word
    // becomes the slide.
    QTest::newRow("stack line") << "R1 100000 200000"
                                << "R1" << 100000.0f << 200000.0f;
    QTest::newRow("white space simplified") << "\tR1  100000 200000\r"
                                            << "R1" << 100000.0f << 200000.0f;
    // "12.5" is no whole number, so x falls to 0 while y still reads 300.
    QTest::newRow("decimal point gives 0") << "R1 12.5 300"
                                           << "R1" << 0.0f << 300.0f;
    // A one-word row still names the slide and leaves both coordinates at 0.
    QTest::newRow("missing words give 0") << "R1"
                                          << "R1" << 0.0f << 0.0f;
    // Even a row that is no stack line moves the previews; its whole text is taken as the slide
    // name.
    QTest::newRow("the waiting row") << "Connecting..."
                                     << "Connecting..." << 0.0f << 0.0f;
}

void TestPreviewCoordination::serverStackPointsBothPreviews()
{
    QFETCH(QString, row);
    QFETCH(QString, slide);
    QFETCH(float, x);
    QFETCH(float, y);

    showStacks({ row });
    clickStackRow(0);

    // Both flags go up at the click itself, before any reply.
    QCOMPARE(win->hiresPreview->imageLoaded, 1);
    QCOMPARE(win->preview->markerVisible, 1);
    // The small image waits for a scope reply.
    QCOMPARE(win->preview->imageLoaded, 0);
    // The stack-location check is offered for a server stack, but it starts unticked.
    QVERIFY(win->distriCheck->isEnabled());
    QVERIFY(!win->distriCheck->isChecked());
    QCOMPARE(win->preview->slide, slide);
    QCOMPARE(win->hiresPreview->slide, slide);
    QCOMPARE(win->hiresPreview->scope, QStringLiteral("olympus"));
    QCOMPARE(win->preview->destination.x, x);
    QCOMPARE(win->preview->destination.y, y);
    QCOMPARE(win->hiresPreview->location.x, x);
    QCOMPARE(win->hiresPreview->location.y, y);
    QCOMPARE(win->hiresPreview->location.z, 0.0f);
    // A server stack pick leaves currentSlide alone; in localJobFindsItsSlideAndScope only the
    // scope reply sets it.
    QCOMPARE(win->currentSlide, QString());
    // connected is 1 from showStacks, so the pick needs no reconnect.
    QCOMPARE(win->reconnects, QStringList {});

    // The fetched path carries the slide percent-encoded; "R1" and "Connecting..." come out
    // unchanged, because letters and dots need no encoding.
    const QString path = QString::fromLatin1(QUrl::toPercentEncoding(slide));
    QTRY_VERIFY(fetches().contains("/small_slides/" + path));
    QTRY_VERIFY(fetches().contains("/whole_slides/" + path));
    // The calibration path joins the slide, the window's scope "olympus" and ".new".
    QTRY_VERIFY(fetches().contains("/fiducials/" + path + ".olympus.new"));
}

void TestPreviewCoordination::stacksOfOneSlideFetchItsImagesOnce()
{
    // Two stacks of R1 and one of R2, so the test can try both a repeat pick within a slide and a
    // change of slide.
    showStacks({ "R1 100 200", "R1 300 400", "R2 500 600" });
    clickStackRow(0);
    QTRY_VERIFY(poolIsIdle(*win));
    const QStringList firstSlide
        = { "/fiducials/R1", "/fiducials/R1.olympus.new", "/small_slides/R1", "/whole_slides/R1" };
    QTRY_COMPARE(fetches(), firstSlide);

    // Another stack of the slide, twice: the views move, nothing is fetched.
    for (int k = 0; k < 2; ++k) {
        clickStackRow(1);
        QCOMPARE(win->preview->destination.x, 300.0f);
        QCOMPARE(win->preview->destination.y, 400.0f);
        QCOMPARE(win->hiresPreview->location.x, 300.0f);
        QCOMPARE(win->hiresPreview->location.y, 400.0f);
    }
    QTRY_VERIFY(poolIsIdle(*win));

    // Another slide takes the scope of the last scope reply, whichever job it was for.
    win->scope = QStringLiteral("zeiss");
    clickStackRow(2);
    QCOMPARE(win->hiresPreview->scope, QStringLiteral("zeiss"));
    QCOMPARE(win->preview->slide, QStringLiteral("R2"));
    QTRY_VERIFY(fetches().contains(QStringLiteral("/fiducials/R2.zeiss.new")));
    QTRY_VERIFY(fetches().contains(QStringLiteral("/small_slides/R2")));
    QTRY_VERIFY(fetches().contains(QStringLiteral("/whole_slides/R2")));
    // R1's fetches are still the first four, so neither the repeat clicks nor the R2 pick fetched
    // anything of R1 again.
    QCOMPARE(fetches().filter(QStringLiteral("R1")), firstSlide);
    // There were four clicks (rows 0, 1, 1, 2), so each click sent one f=ss request, including the
    // two that fetched no images.
    QCOMPARE(scriptTargets(service).filter(QStringLiteral("f=ss")).size(), 4);
    QCOMPARE(win->reconnects, QStringList {});
}

// Two stacks of different slides clicked faster than any reply comes: both
// previews end on the second slide, its images and its calibration.
void TestPreviewCoordination::quickClicksOnTwoSlidesShowTheSecond()
{
    showStacks({ "R3 378350 251625", "R4 378350 251625" });
    // The second click follows with no wait, so R3's replies may still be on their way when R4 is
    // picked.
    clickStackRow(0);
    clickStackRow(1);
    VeloriaHRP &hires = *win->hiresPreview;
    // Waits until the pool, the small preview's own HTTP channel and the high-resolution preview's
    // slide loading are all idle before comparing anything.
    QTRY_VERIFY(poolIsIdle(*win) && !win->preview->jpeg.http->busy()
        && SlidePreviewTest::slideIsIdle(hires));

    QCOMPARE(win->preview->slide, QStringLiteral("R4"));
    QCOMPARE(hires.slide, QStringLiteral("R4"));
    // Compared with the decoded files of the service, so an R3 image arriving late would fail
    // here.
    QCOMPARE(win->preview->image,
        QImage::fromData(
            TestFiles::readFile(service.dataDir() + QStringLiteral("/small_slides/R4")), "JPEG"));
    QCOMPARE(hires.image,
        QImage::fromData(
            TestFiles::readFile(service.dataDir() + QStringLiteral("/whole_slides/R4")), "JPEG"));
    // R4's square: 2600 by 1800 image pixels from (300, 100), its middle at (1600, 1000).
    QCOMPARE(hires.newFiducials, 1);
    QCOMPARE(hires.fiducials[0], IntegerPair(300, 100));
    QCOMPARE(hires.transform(hires.location), IntegerPair(1600, 1000));
}

void TestPreviewCoordination::clickOnEmptySpaceChangesNothing()
{
    showStacks({ "R1 100 200" });
    QTest::mouseClick(
        win->serverstackBox->viewport(), Qt::LeftButton, {}, emptySpotOf(win->serverstackBox));

    // The flags, the stack-location check and the slide all stay as init left them.
    QCOMPARE(win->hiresPreview->imageLoaded, 0);
    QCOMPARE(win->preview->markerVisible, 0);
    QVERIFY(!win->distriCheck->isEnabled());
    QCOMPARE(win->preview->slide, QString(""));
    QTRY_VERIFY(poolIsIdle(*win));
    // No request of any kind, script or file, reached the service.
    QCOMPARE(service.requestTargets(), QStringList {});
}

void TestPreviewCoordination::pickBeforeAnyReplyReconnectsFirst_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("stackLocation");

    // Stack location is offered after a pick from the server stack list, not after one from the
    // local list, as in the other tests.
    QTest::newRow("server stack list") << false << true;
    QTest::newRow("local list") << true << false;
}

void TestPreviewCoordination::pickBeforeAnyReplyReconnectsFirst()
{
    QFETCH(bool, local);
    QFETCH(bool, stackLocation);

    // Start-up leaves the window unconnected until a reply succeeds.
    win->connected = 0;
    // Mode "2" before the pick, so the "1" checked afterwards shows that the reconnect set it.
    win->listMode = QStringLiteral("2");
    win->serverstackBox->addItem(QStringLiteral("R1 10 20"));
    if (local) {
        QTreeWidgetItem *job = addLocalJob(QStringLiteral("J1"), { QStringLiteral("R1 10 20") });
        selectLocal(job->child(0));
    } else {
        clickStackRow(0);
    }

    // Exactly one reconnect, and it began before the previews moved, since the preview's slide was
    // still empty then.
    QCOMPARE(win->reconnects, QStringList { "connect, preview at \"\"" });
    // The connect cleared the list; the previews went to the row all the same.
    QCOMPARE(win->serverstackBox->count(), 0);
    QCOMPARE(win->listMode, QStringLiteral("1"));
    QCOMPARE(win->preview->slide, QStringLiteral("R1"));
    QCOMPARE(win->preview->destination.x, 10.0f);
    QCOMPARE(win->hiresPreview->location.y, 20.0f);
    QCOMPARE(win->distriCheck->isEnabled(), stackLocation);
    // QTRY because the reconnect's request reaches the service only later.
    QTRY_VERIFY(scriptTargets(service).contains(QStringLiteral("/cgi-bin/tallex?f=ja&c=1")));
    // Right after start-up the small image flag is still off.
    QCOMPARE(win->preview->imageLoaded, 0);
}

void TestPreviewCoordination::localJobFindsItsSlideAndScope_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("imageAtPick");
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QString>("scope");

    // A job named by letters is looked up with two script requests, f=jl and then f=jla, each
    // carrying the job name.
    QTest::newRow("job named by letters")
        << "J1" << QStringList { "/cgi-bin/tallex?f=jl&j=J1", "/cgi-bin/tallex?f=jla&j=J1" } << 0
        << "R1"
        << "olympus";
    // A name like 1234A goes out in a single f=sla request as a slide. Unlike a job, it leaves the
    // small-image flag set at the pick.
    QTest::newRow("case named by its slide")
        << "1234A" << QStringList { "/cgi-bin/tallex?f=sla&s=1234A" } << 1 << "1234A"
        << "zeiss";
}

void TestPreviewCoordination::localJobFindsItsSlideAndScope()
{
    QFETCH(QString, name);
    QFETCH(QStringList, requests);
    QFETCH(int, imageAtPick);
    QFETCH(QString, slide);
    QFETCH(QString, scope);

    // A stack of another slide is on show; the previews have no server yet.
    win->connected = 1;
    win->listMode = QStringLiteral("2");
    // These flags are raised as if a stack of another slide were on show, so the test sees which
    // ones the pick lowers.
    win->preview->imageLoaded = 1;
    win->preview->markerVisible = 1;
    win->hiresPreview->imageLoaded = 1;
    enableStackLocation(*win);

    // The job row itself is picked, not its stack row; the line "R9 1 2" plays no part in which
    // slide the previews end on.
    selectLocal(addLocalJob(name, { QStringLiteral("R9 1 2") }));
    // localJob takes the picked row's text at once, before any reply.
    QCOMPARE(win->localJob, name);
    QCOMPARE(win->preview->imageLoaded, imageAtPick);
    QCOMPARE(win->preview->markerVisible, 0);
    QCOMPARE(win->hiresPreview->imageLoaded, 0);
    QVERIFY(!win->distriCheck->isEnabled());
    QVERIFY(!win->distriCheck->isChecked());

    // The scope reply points both previews at the slide, on the server the pick named.
    QTRY_COMPARE(win->scope, scope);
    QCOMPARE(win->currentSlide, slide);
    QCOMPARE(win->preview->imageLoaded, 1);
    // Only the small preview's flag goes up with the reply; the high-resolution one stays down.
    QCOMPARE(win->hiresPreview->imageLoaded, 0);
    QCOMPARE(win->hiresPreview->scope, scope);
    QCOMPARE(win->preview->slide, slide);
    QCOMPARE(win->hiresPreview->slide, slide);
    QTRY_VERIFY(fetches().contains("/small_slides/" + slide));
    QTRY_VERIFY(fetches().contains("/whole_slides/" + slide));
    // Exactly these script requests in this order, and no others, so the pick caused no reconnect.
    QCOMPARE(scriptTargets(service), requests);
    // The list stays in mode "2", which a reconnect would have changed to "1".
    QCOMPARE(win->listMode, QStringLiteral("2"));
}

void TestPreviewCoordination::unnamedLocalJobFindsNothing()
{
    win->connected = 1;
    win->preview->imageLoaded = 1;
    // currentSlide and the image flag are set first, so the test shows the refused reply lowers
    // the flag but leaves currentSlide as it was.
    win->currentSlide = QStringLiteral("R0");
    selectLocal(addLocalJob(QString(), { QStringLiteral("R9 1 2") }));

    // The server refuses a job without a name: no slide, no scope, no image.
    QTRY_COMPARE(win->connected, 0);
    QTRY_VERIFY(poolIsIdle(*win));
    // The empty name goes out as an empty j parameter.
    QCOMPARE(scriptTargets(service), QStringList { "/cgi-bin/tallex?f=jl&j=" });
    QCOMPARE(win->currentSlide, QStringLiteral("R0"));
    QCOMPARE(win->preview->imageLoaded, 0);
    QCOMPARE(win->preview->slide, QString(""));
    // Neither an image nor a calibration was asked for.
    QCOMPARE(fetches(), QStringList {});
}

void TestPreviewCoordination::localStackPointsPreviewsButNotStackLocation()
{
    win->connected = 1;
    // The check starts enabled, so its disabling below comes from the local stack pick.
    enableStackLocation(*win);
    QTreeWidgetItem *job = addLocalJob(QStringLiteral("J1"), { QStringLiteral("R1 30 40") });
    selectLocal(job->child(0));

    QCOMPARE(win->preview->markerVisible, 1);
    QCOMPARE(win->hiresPreview->imageLoaded, 1);
    // The small-image flag keeps the 0 that init left, while the marker and the high-resolution
    // flag go up.
    QCOMPARE(win->preview->imageLoaded, 0);
    QCOMPARE(win->preview->slide, QStringLiteral("R1"));
    QCOMPARE(win->preview->destination.x, 30.0f);
    QCOMPARE(win->preview->destination.y, 40.0f);
    QCOMPARE(win->hiresPreview->location.x, 30.0f);
    QVERIFY(!win->distriCheck->isEnabled());
    QVERIFY(!win->distriCheck->isChecked());
    // A stack row, unlike a job row, sets no local job.
    QCOMPARE(win->localJob, QString());
    QTRY_VERIFY(poolIsIdle(*win));
    // No script request at all: the stack line itself supplies the slide and the position.
    QCOMPARE(scriptTargets(service), QStringList {});
}

void TestPreviewCoordination::noLocalPickOnlyTurnsOffStackLocation()
{
    // connected is 0, so a reconnect would follow if the null pick tried one; reconnects must stay
    // empty.
    win->connected = 0;
    win->preview->markerVisible = 1;
    enableStackLocation(*win);
    // The cast gives nullptr the QTreeWidgetItem pointer type, so the call resolves as a
    // local-list pick with nothing chosen.
    win->updatePreviews(static_cast<QTreeWidgetItem *>(nullptr));

    QVERIFY(!win->distriCheck->isEnabled());
    QVERIFY(!win->distriCheck->isChecked());
    // The marker stays as it was; only the stack-location check changes.
    QCOMPARE(win->preview->markerVisible, 1);
    QCOMPARE(win->reconnects, QStringList {});
}

QTEST_MAIN(TestPreviewCoordination)
#include "tst_previewcoordination.moc"
