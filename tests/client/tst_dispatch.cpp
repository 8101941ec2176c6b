// The main window's channel pool and the head of its reply dispatcher, over
// real loopback HTTP against the stand-in service.

#include "mainwindowtest.h"
#include "myhttp.h"
#include "serverrequests.h"
#include "standinservice.h"
#include "testfiles.h"
#include "unknowntaskguard.h"
#include "veloriawin.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Records when its dispatcher is reached, before doing its work.
class ObservedWin : public VeloriaWin {
public:
    // Left null until `settle`, so the window's start-up replies are never recorded.
    QStringList *calls = nullptr;

    void dataReady(int i) override
    {
        if (calls)
            calls->append(QStringLiteral("dataReady(%1)").arg(i));
        // The real dispatcher still runs after the record, so replies take effect as usual.
        VeloriaWin::dataReady(i);
    }
};

// Records which branch a reply reaches, and runs none of them.
class BranchWin : public ObservedWin {
public:
    // Filled by the reply overrides in the order replies arrive.
    QStringList branches;

protected:
    // Each override replaces the real reply handler, so a test sees which branch the dispatcher
    // chose without any handler's effects.
    void jobListReply(int) override { branches << QStringLiteral("job list"); }
    void versionReply(int) override { branches << QStringLiteral("version"); }
    void fileTimeReply(int) override { branches << QStringLiteral("file time"); }
    void stackListReply(int) override { branches << QStringLiteral("stack list"); }
    void scopeReply(int) override { branches << QStringLiteral("scope"); }
    void slideReply(int) override { branches << QStringLiteral("slide"); }
    void stackSizeReply(int) override { branches << QStringLiteral("stack size"); }
    void stackPathReply(int) override { branches << QStringLiteral("stack path"); }
    void downloadReply(int) override { branches << QStringLiteral("download"); }
};

// Put on the service as `stacks/<name>` files, and listed in the server stack box for the
// "Download All" run.
const QStringList runStacks = { "R7 1 1", "R7 2 2", "R7 3 3" };

} // namespace

class TestDispatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void failureShowsServerAndSetsNotConnected_data();
    void failureShowsServerAndSetsNotConnected();
    void unknownTaskIsReportedAndOnlySetsConnected_data();
    void unknownTaskIsReportedAndOnlySetsConnected();
    void eachTaskReachesItsBranchOnly_data();
    void eachTaskReachesItsBranchOnly();
    void answerOtherThanSuccessHaltsTheRun_data();
    void answerOtherThanSuccessHaltsTheRun();
    void poolHandsOutLowestIdleChannel();
    void windowHearsTheEndBeforeOtherReceivers();

private:
    // Waits for the start-up traffic to end, then starts recording and points the server field at
    // the service.
    void settle(ObservedWin &window, QStringList *calls = nullptr);
    // Starts a GET for the task on the lowest idle channel and returns that channel's index.
    int send(VeloriaWin &window, const QString &task, const QString &pathAndQuery);

    // A private home directory, prepared once in `initTestCase` and shared by every test.
    QTemporaryDir home;
    StandinService service;
};

void TestDispatch::initTestCase()
{
    QVERIFY(service.isRunning());
    // Files the service serves to the window and to the requests the tests send.
    QVERIFY(service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.7"));
    QVERIFY(service.put(QStringLiteral("jobs.txt"), "R1 J1 x Mar 7 10:00 2005 k1\n"));
    QVERIFY(service.put(QStringLiteral("cases.txt"), "C1 x Mar 7 10:00 2005 k2\n"));
    for (const QString &line : runStacks)
        QVERIFY(
            service.put(QStringLiteral("stacks/") + line, "a stack file of " + line.toLatin1()));

    // A home of the test's own: the stacks location already chosen, and the
    // default server host pointing at the stand-in service.
    QVERIFY(MainWindowTest::prepareHome(home, service.host(), "listpass"));
}

void TestDispatch::init()
{
    // Failure rules from the previous row or test would otherwise still apply.
    service.clearRules();
}

void TestDispatch::settle(ObservedWin &window, QStringList *calls)
{
    // Whatever the window sends on its own at start-up is over first, and
    // not recorded.
    QTRY_VERIFY(MainWindowTest::poolIsIdle(window));
    window.calls = calls;
    service.clearLog();
    // Tests may have changed the field; requests built by `send` read it.
    window.serverEdit->setText(service.host());
}

int TestDispatch::send(VeloriaWin &window, const QString &task, const QString &pathAndQuery)
{
    const int i = window.nextAvailableCon();
    MyHTTP *channel = window.connections.at(i);
    channel->setTask(task);
    channel->setHost(serverUrl(window.serverEdit->text(), pathAndQuery));
    channel->get();
    return i;
}

void TestDispatch::failureShowsServerAndSetsNotConnected_data()
{
    QTest::addColumn<bool>("refused");

    QTest::newRow("error status") << false;
    QTest::newRow("connection refused") << true;
}

void TestDispatch::failureShowsServerAndSetsNotConnected()
{
    QFETCH(bool, refused);

    ObservedWin window;
    settle(window);
    QTcpServer closed;
    // Listening on a free loopback port and then closing it leaves a port where nothing accepts,
    // so the connection is refused.
    if (refused) {
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        window.serverEdit->setText(QStringLiteral("127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
    } else {
        service.failWithStatus(QStringLiteral("/cgi-bin/tallex"), 500);
    }
    // Starting from connected makes the drop to 0 visible as the sign of failure.
    window.connected = 1;
    // State the failure handler must mostly leave alone. The queue keeps both stacks and the job
    // list keeps its item, although the remaining count is reset to 0.
    window.downloadQueue = { QStringLiteral("R1 1 2"), QStringLiteral("R1 3 4") };
    window.downloadStatus->setText(QStringLiteral("2 stacks remaining..."));
    new QTreeWidgetItem(window.joblistView, QStringList { QStringLiteral("Connecting...") });

    const int i
        = send(window, QStringLiteral("connect"), QStringLiteral("/cgi-bin/tallex?f=ja&c=1"));
    // The status names the server as the field reads when the reply comes.
    window.serverEdit->setText(QStringLiteral("typed.meanwhile"));
    QTRY_COMPARE(window.connected, 0);

    QCOMPARE(window.statusLabel->text(), QStringLiteral("Connection to typed.meanwhile failed!"));
    QCOMPARE(window.downloadStatus->text(), QStringLiteral("0 stacks remaining..."));
    QCOMPARE(window.downloadQueue.size(), 2);
    QCOMPARE(window.joblistView->topLevelItemCount(), 1);
    QCOMPARE(window.joblistView->topLevelItem(0)->text(0), QStringLiteral("Connecting..."));
    QCOMPARE(window.connections.at(i)->task, QStringLiteral("connect"));
    QCOMPARE(window.connections.at(i)->busy(), 0);

    // Nothing is retried, and the next good reply makes the window connected again.
    QCOMPARE(service.requestTargets().size(), refused ? 0 : 1);
    service.clearRules();
    window.serverEdit->setText(service.host());
    // The guard expects this warning, so the reply is accepted without failing the test and only
    // sets `connected` again.
    UnknownTaskGuard::expectReport(QStringLiteral("no such task"));
    send(window, QStringLiteral("no such task"), QStringLiteral("/cgi-bin/vorsk?f=zelvaversion"));
    QTRY_COMPARE(window.connected, 1);
}

void TestDispatch::unknownTaskIsReportedAndOnlySetsConnected_data()
{
    QTest::addColumn<QString>("task");

    // Matching is exact: a change of case, a missing name or extra quotes all count as unknown.
    QTest::newRow("a name in other case") << "Connect";
    QTest::newRow("a name no branch knows") << "get stack";
    QTest::newRow("no task at all") << "";
    QTest::newRow("quotes in the name") << "get \"scope\"";
}

void TestDispatch::unknownTaskIsReportedAndOnlySetsConnected()
{
    QFETCH(QString, task);

    ObservedWin window;
    settle(window);
    // Starting at 0 makes reaching 1 the sign that the reply was handled.
    window.connected = 0;
    window.statusLabel->setText(QStringLiteral("status before"));
    window.downloadStatus->setText(QStringLiteral("1 stack remaining..."));
    new QTreeWidgetItem(window.joblistView, QStringList { QStringLiteral("J0") });
    window.serverstackBox->addItem(QStringLiteral("R0 1 2"));
    const QString slide = window.currentSlide;

    // Reported on the console, so that a mistyped sender shows.
    const QByteArray quoted = QByteArray("\"") + task.toUtf8().replace("\"", "\\\"") + "\"";
    QTest::ignoreMessage(
        QtWarningMsg, ("Reply dropped, its task is unknown: " + quoted).constData());
    send(window, task, QStringLiteral("/cgi-bin/tallex?f=ja&c=1"));
    QTRY_COMPARE(window.connected, 1);

    QCOMPARE(window.statusLabel->text(), QStringLiteral("status before"));
    QCOMPARE(window.downloadStatus->text(), QStringLiteral("1 stack remaining..."));
    QCOMPARE(window.joblistView->topLevelItemCount(), 1);
    QCOMPARE(window.joblistView->topLevelItem(0)->text(0), QStringLiteral("J0"));
    QCOMPARE(window.serverstackBox->count(), 1);
    QCOMPARE(window.currentSlide, slide);
    QCOMPARE(service.requestTargets(), QStringList { "/cgi-bin/tallex?f=ja&c=1" });
}

void TestDispatch::eachTaskReachesItsBranchOnly_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("status"); // what the service answers instead, if not 0
    QTest::addColumn<QStringList>("branches");

    const QStringList none;
    QTest::newRow("connect") << "connect" << 0 << QStringList { "job list" };
    QTest::newRow("version") << "version" << 0 << QStringList { "version" };
    QTest::newRow("get file time") << "get file time" << 0 << QStringList { "file time" };
    QTest::newRow("job select") << "job select" << 0 << QStringList { "stack list" };
    QTest::newRow("get scope") << "get scope" << 0 << QStringList { "scope" };
    QTest::newRow("get slide") << "get slide" << 0 << QStringList { "slide" };
    QTest::newRow("get size") << "get size" << 0 << QStringList { "stack size" };
    QTest::newRow("get stack path") << "get stack path" << 0 << QStringList { "stack path" };
    QTest::newRow("download") << "download" << 0 << QStringList { "download" };
    // Task names are compared untrimmed, so a trailing blank matches no branch.
    QTest::newRow("a task with a trailing blank") << "download " << 0 << none;
    // A body under any status but 2xx is no reply, whichever task waits for it.
    QTest::newRow("connect not found") << "connect" << 404 << none;
    QTest::newRow("connect redirected") << "connect" << 302 << none;
    QTest::newRow("version redirected") << "version" << 302 << none;
    QTest::newRow("version server error") << "version" << 500 << none;
    QTest::newRow("job select redirected") << "job select" << 302 << none;
    QTest::newRow("get scope not found") << "get scope" << 404 << none;
    QTest::newRow("get slide redirected") << "get slide" << 302 << none;
    QTest::newRow("get size server error") << "get size" << 500 << none;
    QTest::newRow("get stack path redirected") << "get stack path" << 302 << none;
    QTest::newRow("download not found") << "download" << 404 << none;
    QTest::newRow("download redirected") << "download" << 302 << none;
}

void TestDispatch::eachTaskReachesItsBranchOnly()
{
    QFETCH(QString, task);
    QFETCH(int, status);
    QFETCH(QStringList, branches);

    BranchWin window;
    settle(window);
    window.branches.clear();
    if (status)
        service.failWithStatus(QStringLiteral("/cgi-bin/tallex"), status);
    // `connected` starts opposite to where each row should end, so `QTRY_COMPARE` waits for the
    // real change.
    window.connected = status ? 1 : 0;

    // Only a successful reply with no branch is reported as an unknown task; a failed status
    // reaches no branch at all.
    if (!status && branches.isEmpty())
        UnknownTaskGuard::expectReport(task);
    send(window, task, QStringLiteral("/cgi-bin/tallex?f=ja&c=1"));
    QTRY_COMPARE(window.connected, status ? 0 : 1);
    QCOMPARE(window.branches, branches);
    if (status) {
        QCOMPARE(window.statusLabel->text(),
            QStringLiteral("Connection to ") + service.host() + QStringLiteral(" failed!"));
        // Not followed, not retried.
        QCOMPARE(service.requestTargets(), QStringList { "/cgi-bin/tallex?f=ja&c=1" });
    }
}

// A failing stack-path request halts the run after 1 request. A failing stack-file request follows
// a successful path request, so it halts after 2.
void TestDispatch::answerOtherThanSuccessHaltsTheRun_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("requests"); // the run's requests before it halts

    // The service answers every such request so: a redirect points back at
    // the request itself, an error carries a body of its own.
    QTest::newRow("stack path redirected to itself") << "/cgi-bin/tallex" << 302 << 1;
    QTest::newRow("stack path not found, with a body") << "/cgi-bin/tallex" << 404 << 1;
    QTest::newRow("stack path server error") << "/cgi-bin/tallex" << 500 << 1;
    QTest::newRow("stack file redirected to itself") << "/stacks/*" << 302 << 2;
    QTest::newRow("stack file not found, with a body") << "/stacks/*" << 404 << 2;
    QTest::newRow("stack file server error") << "/stacks/*" << 500 << 2;
}

// "Download All" on a server that never answers with the stack: the first
// stack's failure halts the run as a failed request does, with nothing
// stored or recorded and every stack still queued.
void TestDispatch::answerOtherThanSuccessHaltsTheRun()
{
    QFETCH(QString, pattern);
    QFETCH(int, status);
    QFETCH(int, requests);

    // Each row starts from an empty stacks folder and no local jobs file.
    const QDir stacks(home.filePath(QStringLiteral("location/stacks")));
    // Removes the files of the previous row, hidden ones included.
    for (const QString &name : stacks.entryList(QDir::Files | QDir::Hidden))
        QVERIFY(QFile::remove(stacks.filePath(name)));
    const QString jobsFile = home.filePath(QStringLiteral(".localjobs"));
    QVERIFY(!QFile::exists(jobsFile) || QFile::remove(jobsFile));
    ObservedWin window;
    settle(window);
    window.listMode = QStringLiteral("1");
    window.serverstackBox->addItems(runStacks);
    // A current job item is in place before the button is pressed.
    window.joblistView->setCurrentItem(
        new QTreeWidgetItem(window.joblistView, QStringList { QStringLiteral("J1") }));
    service.failWithStatus(pattern, status);
    // Set by the start-up traffic `settle` waited for.
    QCOMPARE(window.connected, 1);

    window.dloadallButton->click();
    QTRY_COMPARE(window.connected, 0);
    // Waits until no channel is still busy before checking that nothing more was sent.
    QTRY_VERIFY(MainWindowTest::poolIsIdle(window));

    QCOMPARE(window.statusLabel->text(),
        QStringLiteral("Connection to ") + service.host() + QStringLiteral(" failed!"));
    QCOMPARE(window.downloadStatus->text(), QStringLiteral("0 stacks remaining..."));
    QCOMPARE(window.downloadQueue.size(), runStacks.size());
    QCOMPARE(stacks.entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!TestFiles::readFile(jobsFile).contains("R7"));
    QCOMPARE(MainWindowTest::localListLines(window).filter(QStringLiteral("R7")), QStringList());
    // The redirect is not followed, and no later stack is asked for.
    QCOMPARE(service.requestTargets().size(), requests);
}

// While channel 0 is busy the second send creates channel 1. Once both are idle, the third send
// gets 0 again, the lowest idle index, without growing the pool.
void TestDispatch::poolHandsOutLowestIdleChannel()
{
    ObservedWin window;
    QStringList calls;
    settle(window, &calls);

    // Both are in flight before either reply can arrive.
    for (const char *task : { "a", "b", "c" })
        UnknownTaskGuard::expectReport(QLatin1String(task));
    const int first = send(window, QStringLiteral("a"), QStringLiteral("/cgi-bin/tallex?f=ja&c=1"));
    const int second
        = send(window, QStringLiteral("b"), QStringLiteral("/cgi-bin/tallex?f=ja&c=2"));
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    QCOMPARE(window.connections.size(), 2);
    // `newConnection` is the channel created most recently.
    QCOMPARE(window.newConnection, window.connections.at(1));
    QCOMPARE(window.connections.at(0)->index, 0);
    QCOMPARE(window.connections.at(1)->index, 1);

    QTRY_COMPARE(calls.size(), 2);
    // The two replies may arrive in either order, so the calls are compared sorted.
    calls.sort();
    QCOMPARE(calls, QStringList({ "dataReady(0)", "dataReady(1)" }));
    // Channel 1 asked with c=2 and holds that reply's body.
    QCOMPARE(QByteArray(window.connections.at(1)->data(), window.connections.at(1)->length()),
        QByteArray("C1 x Mar 7 10:00 2005 k2\n"));

    const int third = send(window, QStringLiteral("c"), QStringLiteral("/cgi-bin/tallex?f=ja&c=1"));
    QCOMPARE(third, 0);
    QCOMPARE(window.connections.size(), 2);
    QTRY_COMPARE(calls.size(), 3);
    QCOMPARE(calls.last(), QStringLiteral("dataReady(0)"));
}

void TestDispatch::windowHearsTheEndBeforeOtherReceivers()
{
    ObservedWin window;
    QStringList calls;
    settle(window, &calls);

    UnknownTaskGuard::expectReport(QStringLiteral("x"));
    const int i
        = send(window, QStringLiteral("x"), QStringLiteral("/cgi-bin/vorsk?f=zelvaversion"));
    MyHTTP *channel = window.connections.at(i);
    // Connected after the window's own connection, so this receiver runs after the window's.
    connect(channel, qOverload<>(&MyHTTP::done), this,
        [&] { calls << QStringLiteral("done() busy %1").arg(channel->busy()); });
    QTRY_COMPARE(calls.size(), 2);
    // The window's `dataReady` runs first, and the channel is no longer busy by the time other
    // `done()` receivers run.
    QCOMPARE(calls, QStringList({ QStringLiteral("dataReady(%1)").arg(i), "done() busy 0" }));
}

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
