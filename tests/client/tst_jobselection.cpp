// A click on a job or case, the server stack list it fills, the scope that
// follows, the library search page and the stack size, over real loopback
// HTTP against the stand-in service.

#include "imagewindow.h"
#include "mainwindowtest.h"
#include "myhttp.h"
#include "stackfilewriter.h"
#include "standinservice.h"
#include "urllauncher.h"
#include "veloriahrp.h"
#include "veloriapreview.h"
#include "veloriastack.h"
#include "veloriawin.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Widget tests drive a real VeloriaWin over loopback HTTP. A simulated click on a job or case row
// sends a stack list request, and its reply fills the server stack list and sets the current
// slide. Only after that does the window ask for the scope, which lets the previews fetch their
// images on connections of their own. initTestCase fills the service once. init builds a fresh
// window for each test, clears the service's delays, failures and log, and cleanup waits until the
// window's request pool is idle. Logged requests are compared with the password masked, and opened
// URLs are collected in a list rather than launched.
const QString password = QStringLiteral("pw-jobsel");
const QString libraryHost = QStringLiteral("library.test");
// The slide name is appended after the final "slide_id=" to form the page that is expected to
// open.
const QString searchPage = QStringLiteral(
    "http://library.test/NewRXT_MySQL/tresult.php?opstrain=1&-find=++Start+Search++"
    "&sort1=strain&sortorder1=asc&sort2=age&sortorder2=asc&match=and&display=5&slide_id=");

} // namespace

using namespace MainWindowTest;

class TestJobSelection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clickAsksForStacksThenScope_data();
    void clickAsksForStacksThenScope();
    void stackListReplyShapes_data();
    void stackListReplyShapes();
    void longLineNeverReachesTheList();
    void hugeFirstWordAsksForNoSlide();
    void linkToRxt_data();
    void linkToRxt();
    void repliesReadTheJobClickedLast();
    void downloadAllAfterALateListFilesTheJobClickedLast();
    void lateListAfterAReconnectIsDropped();
    void clickOnEmptySpaceOnlyTurnsOffStackLocation();
    void failedRequestRunsNoBranch_data();
    void failedRequestRunsNoBranch();
    void stackSizeRequestAndReply_data();
    void stackSizeRequestAndReply();

private:
    void clickJob(const QString &name, const QString &mode);
    void clickStackRow(int row);
    void clickJobsWithTheFirstListLate();
    QStringList requestsOfPool() const;

    // A temporary home prepared by prepareHome, whose folders the download test clears and reads
    // back.
    QTemporaryDir home;
    StandinService service;
    // Recreated in each init and destroyed in cleanup, so no test sees another's window state.
    std::unique_ptr<VeloriaWin> win;
    // Every URL handed to the launcher, in order, cleared in each init.
    QStringList opened;
};

void TestJobSelection::initTestCase()
{
    QVERIFY(service.isRunning());
    // The home is prepared with the service host and the password, and the library host is then
    // written to the user-scope settings and synced.
    QVERIFY(prepareHome(home, service.host(), password.toLatin1()));
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelva"),
        QStringLiteral("Zelva 3-D"));
    settings.setValue(QStringLiteral("server/libraryWebHost"), libraryHost);
    settings.sync();

    QVERIFY(service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.7"));
    QVERIFY(service.put(QStringLiteral("password.txt"), password.toLatin1()));
    // J1's list has two rows whose first word is R1, so R1 is the slide expected after clicking
    // J1.
    QVERIFY(service.put(QStringLiteral("jobs/J1/stacks.txt"), "R1 100 200\nR1 300 400\n"));
    QVERIFY(service.put(QStringLiteral("jobs/J1/scope.txt"), "olympus\n"));
    QVERIFY(service.put(QStringLiteral("cases/C1/stacks.txt"), "R2 10 20\n"));
    QVERIFY(service.put(QStringLiteral("cases/C1/scope.txt"), "zeiss\n"));
    // One 60 by 40 JPEG serves as both the small and the whole-slide image of R1 and R2.
    const QByteArray jpeg = encodeJpeg(makeTestImage(1, 60, 40));
    for (const char *slide : { "R1", "R2" }) {
        QVERIFY(service.put(QStringLiteral("small_slides/") + QLatin1String(slide), jpeg));
        QVERIFY(service.put(QStringLiteral("whole_slides/") + QLatin1String(slide), jpeg));
    }
    // A stack file of size 3 for the row "R1 100 200", which is the size stackSizeRequestAndReply
    // expects.
    QVERIFY(
        service.put(QStringLiteral("stacks/R1 100 200"), writeStackFile(makeTestStack(3, false))));

    // URLs go into the opened list instead of a browser, so the search-page tests can compare
    // them.
    UrlLauncher::setLauncher([this](const QString &url) { opened.append(url); });
}

void TestJobSelection::init()
{
    // Delays and failures set by the previous test are dropped.
    service.clearRules();
    opened.clear();
    win = std::make_unique<VeloriaWin>();
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.get()));
    // Whatever the window sends at start-up is over before the test begins.
    QTRY_VERIFY(poolIsIdle(*win));
    // The log is emptied only after start-up traffic is done, so requestsOfPool sees nothing but
    // the test's own requests.
    service.clearLog();
    // The server field and both previews are pointed at the service, which covers requests made on
    // the previews' own connections as well.
    win->serverEdit->setText(service.host());
    win->hiresPreview->setHost(service.url(QStringLiteral("/")));
    win->preview->setHost(service.url(QStringLiteral("/")));
}

void TestJobSelection::cleanup()
{
    // Waiting for idle before the window goes means no reply of this test is still in flight when
    // the next test clears the log.
    QTRY_VERIFY(poolIsIdle(*win));
    win.reset();
}

// The main window's own requests, the list password replaced so that no
// comparison ever prints it.
QStringList TestJobSelection::requestsOfPool() const
{
    QStringList list = scriptTargets(service);
    // Every occurrence of the password is replaced, including inside longer query strings.
    for (QString &target : list)
        target.replace(password, QStringLiteral("<password>"));
    return list;
}

void TestJobSelection::clickJob(const QString &name, const QString &mode)
{
    // As the job list reply leaves the list: the mode set, one row per job.
    win->listMode = mode;
    auto *item = new QTreeWidgetItem(win->joblistView, QStringList { name, QStringLiteral("x") });
    // The click lands at the centre of the item's rectangle in viewport coordinates, so the view's
    // own click handling runs.
    QTest::mouseClick(win->joblistView->viewport(), Qt::LeftButton, {},
        centreOf(win->joblistView, win->joblistView->indexFromItem(item)));
}

void TestJobSelection::clickStackRow(int row)
{
    // The row must already be in the box, or the index is invalid and the click hits empty space.
    QTest::mouseClick(win->serverstackBox->viewport(), Qt::LeftButton, {},
        centreOf(win->serverstackBox, win->serverstackBox->model()->index(row, 0)));
}

// Mode "1" asks for f=jl and then f=jla with j=, and mode "2" asks for f=sl and then f=sla with
// s=. The expected slide is the first word of the first row.
void TestJobSelection::clickAsksForStacksThenScope_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("listRequest");
    QTest::addColumn<QString>("scopeRequest");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QString>("scope");

    QTest::newRow("job") << "1"
                         << "J1"
                         << "/cgi-bin/tallex?f=jl&j=J1"
                         << "/cgi-bin/tallex?f=jla&j=J1"
                         << QStringList { "R1 100 200", "R1 300 400" } << "R1"
                         << "olympus";
    QTest::newRow("case") << "2"
                          << "C1"
                          << "/cgi-bin/tallex?f=sl&s=C1"
                          << "/cgi-bin/tallex?f=sla&s=C1" << QStringList { "R2 10 20" } << "R2"
                          << "zeiss";
}

void TestJobSelection::clickAsksForStacksThenScope()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QString, listRequest);
    QFETCH(QString, scopeRequest);
    QFETCH(QStringList, rows);
    QFETCH(QString, slide);
    QFETCH(QString, scope);

    // A picture of another job is on show, with its stack location.
    win->preview->imageLoaded = 1;
    win->preview->markerVisible = 1;
    win->hiresPreview->imageLoaded = 1;
    enableStackLocation(*win);
    // The list reply is held for 300 ms, so the state right after the click can be checked before
    // any reply arrives: one "Connecting..." row and the previews cleared.
    service.delay(listRequest, 300);

    clickJob(name, mode);
    QCOMPARE(win->selectedJob, name);
    QVERIFY(!win->distriCheck->isEnabled());
    QVERIFY(!win->distriCheck->isChecked());
    QCOMPARE(win->preview->imageLoaded, 0);
    QCOMPARE(win->preview->markerVisible, 0);
    QCOMPARE(win->hiresPreview->imageLoaded, 0);
    QCOMPARE(win->serverstackBox->count(), 1);
    QCOMPARE(win->serverstackBox->item(0)->text(), QStringLiteral("Connecting..."));
    QCOMPARE(win->statusLabel->text(), QStringLiteral("Connecting to 40x image library..."));

    // The scope is set last, so once it matches, both the list reply and the scope reply have been
    // handled.
    QTRY_COMPARE(win->scope, scope);
    QCOMPARE(win->currentSlide, slide);
    QStringList listed;
    for (int k = 0; k < win->serverstackBox->count(); ++k)
        listed << win->serverstackBox->item(k)->text();
    QCOMPARE(listed, rows);
    QCOMPARE(win->statusLabel->text(), QStringLiteral("Connected to 40x image library."));

    // The scope turns the small image on; the whole-slide image waits for a stack.
    QCOMPARE(win->preview->imageLoaded, 1);
    QCOMPARE(win->preview->markerVisible, 0);
    QCOMPARE(win->hiresPreview->imageLoaded, 0);
    QCOMPARE(win->hiresPreview->scope, scope);
    QCOMPARE(win->preview->slide, slide);
    QCOMPARE(win->hiresPreview->slide, slide);

    // The previews fetch on channels of their own, in parallel, besides
    // whatever turning off the stack location fetched.
    const QStringList fetches = { "/small_slides/" + slide, "/whole_slides/" + slide,
        "/fiducials/" + slide + "." + scope + ".new" };
    // These fetches run in parallel on the previews' connections and may still be on their way, so
    // each one is polled for.
    for (const QString &fetch : fetches)
        QTRY_VERIFY2(service.requestTargets().contains(fetch), qPrintable(fetch));
    // The exact order shows that the scope is asked for only after the list reply.
    QCOMPARE(requestsOfPool(), QStringList({ listRequest, scopeRequest }));
    QVERIFY(service.requestLines().contains("GET /small_slides/" + slide + " HTTP/1.1"));
}

// Reading stops at the first empty line or at a zero byte. A line of blanks is kept as a row. A
// carriage return stays in the row text, while the slide, being the first word, loses it.
void TestJobSelection::stackListReplyShapes_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("slide");

    QTest::newRow("empty line ends the list")
        << QByteArray("R5 1 2\n\nR5 3 4\n") << QStringList { "R5 1 2" } << "R5";
    QTest::newRow("empty reply") << QByteArray() << QStringList {} << "";
    QTest::newRow("no line end, short lines")
        << QByteArray("R5\n \nR5 7") << QStringList { "R5", " ", "R5 7" } << "R5";
    QTest::newRow("carriage returns")
        << QByteArray("R5\r\nR5 1 2\r\n") << QStringList { "R5\r", "R5 1 2\r" } << "R5";
    // The explicit length of 15 keeps the zero byte and everything after it in the body. It counts
    // 7 bytes for "R5 1 2\n", 2 for "R5", 1 for the zero byte and 5 for " 3 4\n".
    QTest::newRow("zero byte ends the text")
        << QByteArray("R5 1 2\nR5\0 3 4\n", 15) << QStringList { "R5 1 2", "R5" } << "R5";
}

void TestJobSelection::stackListReplyShapes()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, rows);
    QFETCH(QString, slide);

    QVERIFY(service.put(QStringLiteral("jobs/J5/stacks.txt"), body));
    QVERIFY(service.put(QStringLiteral("jobs/J5/scope.txt"), "s\n"));
    clickJob(QStringLiteral("J5"), QStringLiteral("1"));
    QTRY_COMPARE(win->scope, QStringLiteral("s"));

    QStringList listed;
    for (int k = 0; k < win->serverstackBox->count(); ++k)
        listed << win->serverstackBox->item(k)->text();
    QCOMPARE(listed, rows);
    QCOMPARE(win->currentSlide, slide);
    // In every shape, even an empty reply, the list reply is still followed by the scope request.
    QCOMPARE(requestsOfPool(),
        QStringList({ "/cgi-bin/tallex?f=jl&j=J5", "/cgi-bin/tallex?f=jla&j=J5" }));
}

void TestJobSelection::longLineNeverReachesTheList()
{
    // This line has 10,000,005 characters: "R5 1 " followed by ten million zeros.
    const QByteArray huge = "R5 1 " + QByteArray(10 * 1000 * 1000, '0');
    QVERIFY(service.put(QStringLiteral("jobs/J8/stacks.txt"), "R5 1 2\n" + huge + "\nR5 3 4\n"));
    QVERIFY(service.put(QStringLiteral("jobs/J8/scope.txt"), "s\n"));
    // Every row the list is given, even one taken out again at once; the
    // watch ends with this test.
    QStringList received;
    // The watch object is the connection's context, so the handler is disconnected when the watch
    // leaves scope at the end of the test.
    QObject watch;
    // Rows are recorded as they are inserted, so even a row added and removed at once would show
    // up in received.
    connect(win->serverstackBox->model(), &QAbstractItemModel::rowsInserted, &watch,
        [this, &received](const QModelIndex &, int first, int last) {
            for (int k = first; k <= last; ++k)
                received << win->serverstackBox->item(k)->text();
        });

    // ignoreMessage also makes the test fail if this exact warning, with a count of 1, is not
    // emitted.
    QTest::ignoreMessage(QtWarningMsg, "Stack lines refused, longer than any stack name: 1");
    clickJob(QStringLiteral("J8"), QStringLiteral("1"));
    QTRY_COMPARE(win->scope, QStringLiteral("s"));
    // The huge line is never inserted at all. The "Connecting..." row is later replaced, which
    // leaves the two short rows.
    QCOMPARE(received, QStringList({ "Connecting...", "R5 1 2", "R5 3 4" }));
    QCOMPARE(win->serverstackBox->count(), 2);
    QCOMPARE(win->currentSlide, QStringLiteral("R5"));
}

void TestJobSelection::hugeFirstWordAsksForNoSlide()
{
    // This single word has 4,000,001 characters, the count named in the expected warning.
    const QByteArray word = "R" + QByteArray(4 * 1000 * 1000, '7');
    QVERIFY(service.put(QStringLiteral("jobs/J9/stacks.txt"), word + "\nR5 3 4\nR5 5 6\n"));
    QVERIFY(service.put(QStringLiteral("jobs/J9/scope.txt"), "s\n"));
    // With the box checked, the search page is opened, and here it carries an empty slide.
    win->rxtcheck->setChecked(true);

    QTest::ignoreMessage(QtWarningMsg, "Stack lines refused, longer than any stack name: 1");
    QTest::ignoreMessage(
        QtWarningMsg, "Slide refused, its name is longer than any stack name: 4000001 characters");
    clickJob(QStringLiteral("J9"), QStringLiteral("1"));
    QTRY_COMPARE(win->scope, QStringLiteral("s"));
    QCOMPARE(win->serverstackBox->count(), 2);
    QCOMPARE(win->serverstackBox->item(0)->text(), QStringLiteral("R5 3 4"));
    QCOMPARE(win->serverstackBox->item(1)->text(), QStringLiteral("R5 5 6"));
    // The slide stays empty even though the rows kept start with R5. The slide comes from the
    // reply's first line, which was refused, not from the first row accepted.
    QCOMPARE(win->currentSlide, QString(""));

    // The previews and the search page go on as for a reply that names no
    // slide; the last fetch is the plain fiducials after the scope's.
    for (const char *fetch :
        { "/small_slides/", "/whole_slides/", "/fiducials/.s.new", "/fiducials/" })
        QTRY_VERIFY2(service.requestTargets().contains(QLatin1String(fetch)), fetch);
    QTRY_VERIFY(poolIsIdle(*win));
    // No request target reaches 100 characters, so the huge word is never sent in any URL.
    // left(100) keeps a failure message short.
    for (const QString &target : service.requestTargets())
        QVERIFY2(target.size() < 100, qPrintable(target.left(100)));
    QCOMPARE(requestsOfPool(),
        QStringList({ "/cgi-bin/tallex?f=jl&j=J9", "/cgi-bin/tallex?f=jla&j=J9" }));
    // The search page opens with nothing after slide_id=.
    QCOMPARE(opened, QStringList { searchPage });
}

// The status text at the click follows the box as it was then. Both the page opened and the final
// status text follow the box as it is when the reply arrives.
void TestJobSelection::linkToRxt_data()
{
    QTest::addColumn<bool>("onAtClick");
    QTest::addColumn<bool>("onAtReply");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("pages");

    QTest::newRow("off") << false << false << QByteArray("R1 1 2\n") << QStringList {};
    QTest::newRow("on") << true << true << QByteArray("R1 1 2\n")
                        << QStringList { searchPage + "R1" };
    QTest::newRow("turned on while the reply is on its way")
        << false << true << QByteArray("R1 1 2\n") << QStringList { searchPage + "R1" };
    QTest::newRow("turned off while the reply is on its way")
        << true << false << QByteArray("R1 1 2\n") << QStringList {};
    QTest::newRow("empty reply") << true << true << QByteArray() << QStringList { searchPage };
    // The ampersand, equals sign and hash are percent-encoded, so the slide stays a single query
    // value.
    QTest::newRow("slide the browser would misread")
        << true << true << QByteArray("R1&x=2#y 1 2\n")
        << QStringList { searchPage + "R1%26x%3D2%23y" };
}

void TestJobSelection::linkToRxt()
{
    QFETCH(bool, onAtClick);
    QFETCH(bool, onAtReply);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, pages);

    QVERIFY(service.put(QStringLiteral("jobs/J6/stacks.txt"), body));
    QVERIFY(service.put(QStringLiteral("jobs/J6/scope.txt"), "s\n"));
    // The list reply is held for 300 ms so the box can be switched between the click and the
    // reply.
    service.delay(QStringLiteral("/cgi-bin/tallex?f=jl&j=J6"), 300);
    win->rxtcheck->setChecked(onAtClick);
    // rxtLink follows the box: 2 when it is checked and 0 when it is not.
    QCOMPARE(win->rxtLink, onAtClick ? 2 : 0);

    clickJob(QStringLiteral("J6"), QStringLiteral("1"));
    const QString corvane = QStringLiteral("Corvane and ");
    QCOMPARE(win->statusLabel->text(),
        "Connecting to " + (onAtClick ? corvane : QString()) + "40x image library...");
    win->rxtcheck->setChecked(onAtReply);

    QTRY_COMPARE(win->scope, QStringLiteral("s"));
    QCOMPARE(win->statusLabel->text(),
        "Connected to " + (onAtReply ? corvane : QString()) + "40x image library.");
    QCOMPARE(opened, pages);
}

// Job J1's list arrives after J2's, which was clicked after it.
void TestJobSelection::clickJobsWithTheFirstListLate()
{
    // J2 gets a one-row list and a scope of its own, so nothing read from J1 can be taken for
    // J2's.
    QVERIFY(service.put(QStringLiteral("jobs/J2/stacks.txt"), "R2 5 6\n"));
    QVERIFY(service.put(QStringLiteral("jobs/J2/scope.txt"), "zeiss\n"));
    // J1's list is held for 1000 ms so that it arrives after J2's list and scope.
    service.delay(QStringLiteral("/cgi-bin/tallex?f=jl&j=J1"), 1000);
    clickJob(QStringLiteral("J1"), QStringLiteral("1"));
    clickJob(QStringLiteral("J2"), QStringLiteral("1"));
    QCOMPARE(win->selectedJob, QStringLiteral("J2"));
    // The three requests are both lists plus J2's scope.
    QTRY_COMPARE(requestsOfPool().size(), 3);
    // Idle only once the late list has come and gone.
    QTRY_VERIFY(poolIsIdle(*win));
}

void TestJobSelection::repliesReadTheJobClickedLast()
{
    clickJobsWithTheFirstListLate();
    // The two clicks travel on two connections, so the log may hold them
    // either way round. The late list asks for no scope.
    QStringList requests = requestsOfPool();
    requests.sort();
    QCOMPARE(requests,
        QStringList({ "/cgi-bin/tallex?f=jl&j=J1", "/cgi-bin/tallex?f=jl&j=J2",
            "/cgi-bin/tallex?f=jla&j=J2" }));
    // Rows, slide, scope and status all come from J2, so the late J1 list changed none of them.
    QCOMPARE(win->serverstackBox->count(), 1);
    QCOMPARE(win->serverstackBox->item(0)->text(), QStringLiteral("R2 5 6"));
    QCOMPARE(win->currentSlide, QStringLiteral("R2"));
    QCOMPARE(win->scope, QStringLiteral("zeiss"));
    QCOMPARE(win->statusLabel->text(), QStringLiteral("Connected to 40x image library."));
}

void TestJobSelection::downloadAllAfterALateListFilesTheJobClickedLast()
{
    // The stacks folder and the jobs file are cleared, so only this test's download is seen.
    const QString stacksFolder = home.filePath(QStringLiteral("location/stacks"));
    const QString jobsPath = home.filePath(QStringLiteral(".localjobs"));
    QFile::remove(jobsPath);
    QVERIFY(QDir(stacksFolder).removeRecursively() && QDir().mkpath(stacksFolder));
    // The only stack file the download may need is the one for J2's single row.
    QVERIFY(service.put(QStringLiteral("stacks/R2 5 6"), writeStackFile(makeTestStack(2, false))));

    clickJobsWithTheFirstListLate();
    win->dloadallButton->click();
    // The download is given 30 seconds, longer than the default wait of QTRY_COMPARE.
    QTRY_COMPARE_WITH_TIMEOUT(win->statusLabel->text(), QStringLiteral("Job done."), 30000);
    QTRY_VERIFY(poolIsIdle(*win));

    // Hidden files are listed too, so no leftover of any kind goes uncounted: only J2's stack is
    // stored.
    QCOMPARE(QDir(stacksFolder).entryList(QDir::Files | QDir::Hidden), QStringList { "R2 5 6" });
    QFile jobs(jobsPath);
    QVERIFY(jobs.open(QIODevice::ReadOnly));
    // The jobs file must name J2 and its one stack, with nothing from J1.
    QCOMPARE(jobs.readAll(), QByteArray("*J2\nR2 5 6\n;"));
    QCOMPARE(localListLines(*win), QStringList({ "J2", "  R2 5 6" }));
}

void TestJobSelection::lateListAfterAReconnectIsDropped()
{
    // The J1 list is held for 1000 ms so the reconnect happens while it is still on its way.
    service.delay(QStringLiteral("/cgi-bin/tallex?f=jl&j=J1"), 1000);
    clickJob(QStringLiteral("J1"), QStringLiteral("1"));
    win->connectButton->click();
    // The late list request was still sent and logged.
    QTRY_VERIFY(requestsOfPool().contains(QStringLiteral("/cgi-bin/tallex?f=jl&j=J1")));
    // Idle only once the late list has come and gone.
    QTRY_VERIFY(poolIsIdle(*win));
    // No scope request follows and no row is shown, not even "Connecting...", so the late list was
    // dropped rather than read.
    QVERIFY(!requestsOfPool().contains(QStringLiteral("/cgi-bin/tallex?f=jla&j=J1")));
    QCOMPARE(win->serverstackBox->count(), 0);
    QVERIFY(win->currentSlide.isEmpty());
}

void TestJobSelection::clickOnEmptySpaceOnlyTurnsOffStackLocation()
{
    // The state is set directly, as if J0 were shown with its stack location on, without any
    // request.
    win->listMode = QStringLiteral("1");
    new QTreeWidgetItem(win->joblistView, QStringList { QStringLiteral("J1") });
    win->serverstackBox->addItem(QStringLiteral("R0 1 2"));
    win->selectedJob = QStringLiteral("J0");
    win->preview->imageLoaded = 1;
    enableStackLocation(*win);

    QTest::mouseClick(
        win->joblistView->viewport(), Qt::LeftButton, {}, emptySpotOf(win->joblistView));
    // Only the stack location is turned off. The selected job, the preview and the stack list
    // stay, and no request is sent.
    QVERIFY(!win->distriCheck->isEnabled());
    QVERIFY(!win->distriCheck->isChecked());
    QCOMPARE(win->selectedJob, QStringLiteral("J0"));
    QCOMPARE(win->preview->imageLoaded, 1);
    QCOMPARE(win->serverstackBox->count(), 1);
    QCOMPARE(win->serverstackBox->item(0)->text(), QStringLiteral("R0 1 2"));
    QTRY_VERIFY(poolIsIdle(*win));
    QCOMPARE(requestsOfPool(), QStringList {});
}

// The failing request is answered with status 500. The columns give the requests expected in the
// log and the rows expected in the list.
void TestJobSelection::failedRequestRunsNoBranch_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("stack list") << "/cgi-bin/tallex?f=jl&j=J1"
                                << QStringList { "/cgi-bin/tallex?f=jl&j=J1" }
                                << QStringList { "Connecting..." };
    QTest::newRow("scope") << "/cgi-bin/tallex?f=jla&j=J1"
                           << QStringList { "/cgi-bin/tallex?f=jl&j=J1",
                                  "/cgi-bin/tallex?f=jla&j=J1" }
                           << QStringList { "R1 100 200", "R1 300 400" };
}

void TestJobSelection::failedRequestRunsNoBranch()
{
    QFETCH(QString, failing);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, rows);

    service.failWithStatus(failing, 500);
    win->currentSlide = QStringLiteral("R0");
    win->scope = QStringLiteral("before");
    // The window is marked connected, so its drop to 0 shows the failure was handled.
    win->connected = 1;

    clickJob(QStringLiteral("J1"), QStringLiteral("1"));
    QTRY_COMPARE(win->connected, 0);
    QTRY_VERIFY(poolIsIdle(*win));
    QCOMPARE(win->statusLabel->text(), "Connection to " + service.host() + " failed!");
    QCOMPARE(requestsOfPool(), requests);
    QStringList listed;
    for (int k = 0; k < win->serverstackBox->count(); ++k)
        listed << win->serverstackBox->item(k)->text();
    QCOMPARE(listed, rows);
    // A single row means the list request failed, and the old slide R0 stays. When only the scope
    // fails, the list reply has already set R1.
    QCOMPARE(win->currentSlide, rows.size() == 1 ? QStringLiteral("R0") : QStringLiteral("R1"));
    // In both cases the scope keeps its old value and the preview gets neither an image nor a
    // slide, because the previews start only after a scope reply.
    QCOMPARE(win->scope, QStringLiteral("before"));
    QCOMPARE(win->preview->imageLoaded, 0);
    QCOMPARE(win->preview->slide, QString(""));
}

// The request carries l=, the masked password, f=ss, then s= with the row's first three words
// joined by encoded single spaces, and c= with listMode. Missing words are empty, so the one word
// "Connecting..." gives "Connecting...%20%20".
void TestJobSelection::stackSizeRequestAndReply_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("size");

    const QString head = QStringLiteral("/cgi-bin/tallex?l=Enter%20user&p=<password>&f=ss&s=");
    QTest::newRow("stack line") << "R1 100 200"
                                << "1" << head + "R1%20100%20200&c=1" << 3;
    // The tab, the double blank and the trailing carriage return are reduced to single spaces
    // before encoding.
    QTest::newRow("white space simplified") << "\tR1  100 200 \r"
                                            << "2" << head + "R1%20100%20200&c=2" << 3;
    // No such stack: the server's error page stores nothing.
    QTest::newRow("the waiting row") << "Connecting..."
                                     << "1" << head + "Connecting...%20%20&c=1" << -1;
    // An empty mode leaves c= empty.
    QTest::newRow("one word, no mode") << "R1"
                                       << "" << head + "R1%20%20&c=" << -1;
}

void TestJobSelection::stackSizeRequestAndReply()
{
    QFETCH(QString, row);
    QFETCH(QString, mode);
    QFETCH(QString, request);
    QFETCH(int, size);

    win->connected = 1;
    win->listMode = mode;
    // The size is set to -1 first, so a size stored from the reply can be told apart from none.
    win->imageWindow->veloriaStack->stackSize = -1;
    win->serverstackBox->addItem(row);
    clickStackRow(0);

    // The wait is first for the request to show up, since the pool can look idle before the
    // click's request has started.
    QTRY_VERIFY(!requestsOfPool().isEmpty());
    QTRY_VERIFY(poolIsIdle(*win));
    QCOMPARE(requestsOfPool(), QStringList { request });
    QCOMPARE(win->imageWindow->veloriaStack->stackSize, size);
}

// QTEST_MAIN creates a widget application, which the window and its views need.
QTEST_MAIN(TestJobSelection)
#include "tst_jobselection.moc"
