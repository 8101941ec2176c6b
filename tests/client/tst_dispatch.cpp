// The main window's channel pool and the head of its reply dispatcher, over
// real loopback HTTP against the stand-in service.

#include "mainwindowtest.h"
#include "myhttp.h"
#include "serverrequests.h"
#include "standinservice.h"
#include "unknowntaskguard.h"
#include "veloriawin.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

// Records when its dispatcher is reached, before doing its work.
class ObservedWin : public VeloriaWin {
public:
    QStringList *calls = nullptr;

    void dataReady(int i) override
    {
        if (calls)
            calls->append(QStringLiteral("dataReady(%1)").arg(i));
        VeloriaWin::dataReady(i);
    }
};

// Records which branch a reply reaches, and runs none of them.
class BranchWin : public ObservedWin {
public:
    QStringList branches;

protected:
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
    void poolHandsOutLowestIdleChannel();
    void windowHearsTheEndBeforeOtherReceivers();

private:
    void settle(ObservedWin &window, QStringList *calls = nullptr);
    int send(VeloriaWin &window, const QString &task, const QString &pathAndQuery);

    QTemporaryDir home;
    StandinService service;
};

void TestDispatch::initTestCase()
{
    QVERIFY(service.isRunning());
    QVERIFY(service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.7"));
    QVERIFY(service.put(QStringLiteral("jobs.txt"), "R1 J1 x Mar 7 10:00 2005 k1\n"));
    QVERIFY(service.put(QStringLiteral("cases.txt"), "C1 x Mar 7 10:00 2005 k2\n"));

    // A home of the test's own: the stacks location already chosen, and the
    // default server host pointing at the stand-in service.
    QVERIFY(MainWindowTest::prepareHome(home, service.host(), "listpass"));
}

void TestDispatch::init()
{
    service.clearRules();
}

void TestDispatch::settle(ObservedWin &window, QStringList *calls)
{
    // Whatever the window sends on its own at start-up is over first, and
    // not recorded.
    QTRY_VERIFY(MainWindowTest::poolIsIdle(window));
    window.calls = calls;
    service.clearLog();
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
    if (refused) {
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        window.serverEdit->setText(QStringLiteral("127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
    } else {
        service.failWithStatus(QStringLiteral("/cgi-bin/tallex"), 500);
    }
    window.connected = 1;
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
    UnknownTaskGuard::expectReport(QStringLiteral("no such task"));
    send(window, QStringLiteral("no such task"), QStringLiteral("/cgi-bin/vorsk?f=zelvaversion"));
    QTRY_COMPARE(window.connected, 1);
}

void TestDispatch::unknownTaskIsReportedAndOnlySetsConnected_data()
{
    QTest::addColumn<QString>("task");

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
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("branches");

    const QStringList none;
    QTest::newRow("connect") << "connect" << false << QStringList { "job list" };
    QTest::newRow("version") << "version" << false << QStringList { "version" };
    QTest::newRow("get file time") << "get file time" << false << QStringList { "file time" };
    QTest::newRow("job select") << "job select" << false << QStringList { "stack list" };
    QTest::newRow("get scope") << "get scope" << false << QStringList { "scope" };
    QTest::newRow("get slide") << "get slide" << false << QStringList { "slide" };
    QTest::newRow("get size") << "get size" << false << QStringList { "stack size" };
    QTest::newRow("get stack path") << "get stack path" << false << QStringList { "stack path" };
    QTest::newRow("download") << "download" << false << QStringList { "download" };
    QTest::newRow("a task with a trailing blank") << "download " << false << none;
    QTest::newRow("failed connect runs no branch") << "connect" << true << none;
    QTest::newRow("failed download runs no branch") << "download" << true << none;
}

void TestDispatch::eachTaskReachesItsBranchOnly()
{
    QFETCH(QString, task);
    QFETCH(bool, fails);
    QFETCH(QStringList, branches);

    BranchWin window;
    settle(window);
    window.branches.clear();
    if (fails)
        service.failWithStatus(QStringLiteral("/cgi-bin/tallex"), 404);
    window.connected = fails ? 1 : 0;

    if (!fails && branches.isEmpty())
        UnknownTaskGuard::expectReport(task);
    send(window, task, QStringLiteral("/cgi-bin/tallex?f=ja&c=1"));
    QTRY_COMPARE(window.connected, fails ? 0 : 1);
    QCOMPARE(window.branches, branches);
}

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
    QCOMPARE(window.newConnection, window.connections.at(1));
    QCOMPARE(window.connections.at(0)->index, 0);
    QCOMPARE(window.connections.at(1)->index, 1);

    QTRY_COMPARE(calls.size(), 2);
    calls.sort();
    QCOMPARE(calls, QStringList({ "dataReady(0)", "dataReady(1)" }));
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
    connect(channel, qOverload<>(&MyHTTP::done), this,
        [&] { calls << QStringLiteral("done() busy %1").arg(channel->busy()); });
    QTRY_COMPARE(calls.size(), 2);
    QCOMPARE(calls, QStringList({ QStringLiteral("dataReady(%1)").arg(i), "done() busy 0" }));
}

QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
