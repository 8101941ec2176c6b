// Download runs of the main window against the stand-in service on loopback:
// queueing, the stack path and the stack file on one channel, the stack files
// in the stacks folder, the local list and the local jobs file, both progress
// bars, cancelling and failed requests.

#include "hostilefiles.h"
#include "imagewindow.h"
#include "mainwindowtest.h"
#include "myhttp.h"
#include "privatemariadb.h"
#include "progresssteps.h"
#include "stackfilewriter.h"
#include "standinservice.h"
#include "testfiles.h"
#include "testhome.h"
#include "veloriastack.h"
#include "veloriawin.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

const QStringList serverRows
    = { "R7 1000 2000", "R7 1000 2500", "R7 1500 2000", "R7 1500 2500", "R7 2000 2000" };

// Every file under root, hidden ones included, relative to root.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// An empty bar that is not Qt's busy animation.
bool idle(const QProgressBar *bar)
{
    return totalSteps(bar) == 0 && bar->maximum() > bar->minimum() && bar->value() < bar->minimum();
}

QString pathRequest(const QString &line)
{
    return QStringLiteral("GET /cgi-bin/tallex?f=sg&s=")
        + QString(line).replace(QLatin1Char(' '), QStringLiteral("%20"))
        + QStringLiteral("&c=1 HTTP/1.1");
}

QString fileRequest(const QString &line)
{
    return QStringLiteral("GET /stacks/")
        + QString(line).replace(QLatin1Char(' '), QStringLiteral("%20"))
        + QStringLiteral(" HTTP/1.1");
}

// Answers every request with one body, as a server whose stack path reply
// names whatever it likes.
class FixedReplyServer : public QTcpServer {
public:
    explicit FixedReplyServer(const QByteArray &body) : m_body(body)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

private:
    void answer(QTcpSocket *socket)
    {
        m_heads[socket] += socket->readAll();
        if (!m_heads[socket].contains("\r\n\r\n"))
            return;
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size())
            + "\r\nConnection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_heads;
};

// What the window showed once a reply had been handled.
struct Step {
    int channel;
    QString task;
    QString status;
    QString remaining;
    QByteArray localJobs;
};

// The bars right after a progress report was handled.
struct Bars {
    QString task;
    int done, total;
    int jobSteps, jobValue;
    int stackSteps, stackValue;
};

class DownloadWin : public VeloriaWin {
public:
    QList<Step> steps;
    QList<Bars> bars;
    QStringList remaining;

    void dataReady(int i) override
    {
        const QString task = connections.value(i) ? connections.value(i)->task : QString();
        VeloriaWin::dataReady(i);
        steps.append({ i, task, statusLabel->text(), downloadStatus->text(),
            TestFiles::readFile(QDir::home().filePath(QStringLiteral(".localjobs"))) });
    }
    void updateJobProgress(int done, int total) override
    {
        VeloriaWin::updateJobProgress(done, total);
        auto *channel = qobject_cast<MyHTTP *>(sender());
        bars.append({ channel ? channel->task : QString(), done, total, totalSteps(jobProgress),
            jobProgress->value(), totalSteps(stackProgress), stackProgress->value() });
    }
    void updateDloadStatus(int numStacks) override
    {
        VeloriaWin::updateDloadStatus(numStacks);
        remaining << downloadStatus->text();
    }
    // Runs before each rebuild of the local list after the window is built.
    std::function<void()> beforeRefresh;
    void refreshClientStackList() override
    {
        if (beforeRefresh)
            beforeRefresh();
        VeloriaWin::refreshClientStackList();
    }

    // The reports split where the channel's task changes: one list per transfer.
    QList<QList<Bars>> barsByTransfer() const
    {
        QList<QList<Bars>> transfers;
        for (const Bars &b : bars) {
            if (transfers.isEmpty() || transfers.last().last().task != b.task)
                transfers.append(QList<Bars>());
            transfers.last().append(b);
        }
        return transfers;
    }
};

} // namespace

#define WAIT_FOR_RUN_END()                                                                         \
    QTRY_COMPARE_WITH_TIMEOUT(m_win->statusLabel->text(), QStringLiteral("Job done."), 30000)

class TestDownloads : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloadSelectedTakesStacksInListOrder_data();
    void downloadSelectedTakesStacksInListOrder();
    void downloadAllSkipsStacksAlreadyHere();
    void existsLocally_data();
    void existsLocally();
    void nothingNewSendsNoRequest();
    void pressDuringRunQueuesBehind();
    void progressBarsFollowTheRun();
    void cancelStopsTheTransfer();
    void failedRequestHaltsTheRun_data();
    void failedRequestHaltsTheRun();
    void stackLineOutsideTheFolderIsRefused_data();
    void stackLineOutsideTheFolderIsRefused();
    void stackLineTheLocalJobsFileCannotHoldIsRefused_data();
    void stackLineTheLocalJobsFileCannotHoldIsRefused();
    void stackLocationOffTheWebFails_data();
    void stackLocationOffTheWebFails();
    void namesAtTheLineLimitReadBack_data();
    void namesAtTheLineLimitReadBack();
    void unusableStacksFolderLosesNoJob_data();
    void unusableStacksFolderLosesNoJob();
    void stacksFolderLostDuringARunEndsIt();

private:
    QString stacksFolder() const { return m_home.filePath(QStringLiteral("location/stacks")); }
    QString localJobsPath() const { return m_home.filePath(QStringLiteral(".localjobs")); }
    QByteArray served(const QString &line) const
    {
        return TestFiles::readFile(m_service.dataDir() + QStringLiteral("/stacks/") + line);
    }
    // The window once its start-up requests are over, the local jobs file
    // and the stack files given placed before it starts.
    bool start(const QByteArray &localJobs = QByteArray(), const QStringList &stackFiles = {});
    // The window on the files as they are, once its start-up requests are over.
    bool startWindow();
    // Picks job in the job list and waits for its stackCount stacks from the server.
    void pickServerJob(const QString &job, int stackCount);
    void select(const QList<int> &rows);

    QTemporaryDir m_home;
    QString m_startFolder = QDir::currentPath();
    StandinService m_service;
    std::unique_ptr<DownloadWin> m_win;
};

void TestDownloads::initTestCase()
{
    QVERIFY(m_service.isRunning());
    QVERIFY(MainWindowTest::prepareHome(m_home, m_service.host(), "listpass"));
    QVERIFY(m_service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.7"));
    // Stacks of different sizes, so a file holding another stack's bytes shows.
    for (int k = 0; k < serverRows.size(); ++k) {
        StackFileContents contents = makeTestStack(2 + k, false);
        contents.slideName = "R7";
        QVERIFY(
            m_service.put(QStringLiteral("stacks/") + serverRows.at(k), writeStackFile(contents)));
    }
}

void TestDownloads::init()
{
    m_service.clearRules();
    QVERIFY(QDir(stacksFolder()).removeRecursively());
    QVERIFY(QDir().mkpath(stacksFolder()));
}

void TestDownloads::cleanup()
{
    m_win.reset();
    // A test may have moved both.
    TestHome::useHome(m_home.path());
    QVERIFY(QDir::setCurrent(m_startFolder));
}

bool TestDownloads::start(const QByteArray &localJobs, const QStringList &stackFiles)
{
    if (!TestFiles::writeFile(localJobsPath(), localJobs))
        return false;
    for (const QString &name : stackFiles) {
        if (!TestFiles::writeFile(stacksFolder() + QLatin1Char('/') + name, "here before"))
            return false;
    }
    return startWindow();
}

bool TestDownloads::startWindow()
{
    m_win = std::make_unique<DownloadWin>();
    // The version request of the start-up has succeeded, so counts are shown.
    if (!QTest::qWaitFor(
            [this] { return MainWindowTest::poolIsIdle(*m_win) && m_win->connected == 1; }))
        return false;
    m_win->steps.clear();
    m_win->bars.clear();
    m_win->remaining.clear();
    m_service.clearLog();
    m_win->serverEdit->setText(m_service.host());
    m_win->listMode = QStringLiteral("1");
    m_win->serverstackBox->addItems(serverRows);
    new QTreeWidgetItem(m_win->joblistView, { QStringLiteral("J2") });
    auto *job = new QTreeWidgetItem(m_win->joblistView, { QStringLiteral(" J1  case ") });
    m_win->joblistView->setCurrentItem(job);
    return true;
}

void TestDownloads::pickServerJob(const QString &job, int stackCount)
{
    // The user picks the job; the server lists the stacks.
    m_win->serverstackBox->clear();
    auto *item = new QTreeWidgetItem(m_win->joblistView, { job });
    QTest::mouseClick(m_win->joblistView->viewport(), Qt::LeftButton, {},
        MainWindowTest::centreOf(m_win->joblistView, m_win->joblistView->indexFromItem(item)));
    QTRY_COMPARE(m_win->serverstackBox->count(), stackCount);
    QTRY_VERIFY(MainWindowTest::poolIsIdle(*m_win));
    m_service.clearLog();
    m_win->remaining.clear();
}

void TestDownloads::select(const QList<int> &rows)
{
    m_win->serverstackBox->clearSelection();
    for (int row : rows)
        m_win->serverstackBox->item(row)->setSelected(true);
}

void TestDownloads::downloadSelectedTakesStacksInListOrder_data()
{
    QTest::addColumn<QByteArray>("localJobs");
    QTest::addColumn<QStringList>("stackFiles");
    QTest::addColumn<QByteArray>("afterFirst");
    QTest::addColumn<QByteArray>("afterSecond");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("job not yet in the local list")
        << QByteArray("*J0\nR1 1 1\n;") << QStringList { "R1 1 1" }
        << QByteArray("*J0\nR1 1 1\n*J1 case\nR7 1000 2500\n;")
        << QByteArray("*J0\nR1 1 1\n*J1 case\nR7 1000 2500\nR7 1500 2500\n;")
        << QStringList { "J0", "  R1 1 1", "J1 case", "  R7 1000 2500", "  R7 1500 2500" };
    QTest::newRow("job already in the local list")
        << QByteArray("*J1 case\nR9 1 1\n;") << QStringList { "R9 1 1" }
        << QByteArray("*J1 case\nR7 1000 2500\nR9 1 1\n;")
        << QByteArray("*J1 case\nR7 1000 2500\nR7 1500 2500\nR9 1 1\n;")
        << QStringList { "J1 case", "  R7 1000 2500", "  R7 1500 2500", "  R9 1 1" };
    // Only job items take stacks: one filed under a stack item would be lost
    // when the list is written and read back.
    QTest::newRow("a stack named like the job")
        << QByteArray("*J0\nJ1 case\n;") << QStringList { "J1 case" }
        << QByteArray("*J0\nJ1 case\n*J1 case\nR7 1000 2500\n;")
        << QByteArray("*J0\nJ1 case\n*J1 case\nR7 1000 2500\nR7 1500 2500\n;")
        << QStringList { "J0", "  J1 case", "J1 case", "  R7 1000 2500", "  R7 1500 2500" };
    QTest::newRow("no local jobs yet")
        << QByteArray() << QStringList() << QByteArray("*J1 case\nR7 1000 2500\n;")
        << QByteArray("*J1 case\nR7 1000 2500\nR7 1500 2500\n;")
        << QStringList { "J1 case", "  R7 1000 2500", "  R7 1500 2500" };
}

void TestDownloads::downloadSelectedTakesStacksInListOrder()
{
    QFETCH(QByteArray, localJobs);
    QFETCH(QStringList, stackFiles);
    QFETCH(QByteArray, afterFirst);
    QFETCH(QByteArray, afterSecond);
    QFETCH(QStringList, shown);

    QVERIFY(start(localJobs, stackFiles));
    select({ 3, 1 });
    m_win->dloadselectedButton->click();
    QCOMPARE(m_win->statusLabel->text(), QStringLiteral("Downloading stack: R7 1000 2500"));
    WAIT_FOR_RUN_END();

    // The topmost selected row first; each stack path, then its file.
    QCOMPARE(m_service.requestLines(),
        QStringList({ pathRequest(serverRows.at(1)), fileRequest(serverRows.at(1)),
            pathRequest(serverRows.at(3)), fileRequest(serverRows.at(3)) }));
    QCOMPARE(m_win->steps.size(), 4);
    const int channel = m_win->steps.first().channel;
    const QStringList tasks = { "get stack path", "download", "get stack path", "download" };
    const QStringList statuses = { "Downloading stack: R7 1000 2500",
        "Downloading Stack: R7 1500 2500", "Downloading Stack: R7 1500 2500", "Job done." };
    const QStringList counts = { "2 stacks remaining...", "1 stack remaining...",
        "1 stack remaining...", "0 stacks remaining..." };
    const QList<QByteArray> jobsFiles = { localJobs, afterFirst, afterFirst, afterSecond };
    for (int k = 0; k < 4; ++k) {
        const Step &step = m_win->steps.at(k);
        QCOMPARE(step.channel, channel);
        QCOMPARE(step.task, tasks.at(k));
        QCOMPARE(step.status, statuses.at(k));
        QCOMPARE(step.remaining, counts.at(k));
        QCOMPARE(step.localJobs, jobsFiles.at(k));
    }
    QCOMPARE(m_win->remaining,
        QStringList({ "2 stacks remaining...", "1 stack remaining...", "0 stacks remaining..." }));

    QStringList expectedFiles = stackFiles;
    expectedFiles << serverRows.at(1) << serverRows.at(3);
    expectedFiles.sort();
    QCOMPARE(filesUnder(stacksFolder()), expectedFiles);
    QCOMPARE(TestFiles::readFile(stacksFolder() + QLatin1Char('/') + serverRows.at(1)),
        served(serverRows.at(1)));
    QCOMPARE(TestFiles::readFile(stacksFolder() + QLatin1Char('/') + serverRows.at(3)),
        served(serverRows.at(3)));
    QCOMPARE(MainWindowTest::localListLines(*m_win), shown);

    // The run is over: queue and counters back to their start, the jobs of
    // the stacks done left behind.
    QVERIFY(m_win->downloadQueue.isEmpty());
    QCOMPARE(m_win->downloadJobs, QVector<QString>({ "J1 case", "J1 case" }));
    QCOMPARE(m_win->doneCount, 0);
    QCOMPARE(m_win->lastDoneCount, 0);
    QCOMPARE(m_win->avgStackBytes, 0);
    QVERIFY(idle(m_win->jobProgress));
    QVERIFY(idle(m_win->stackProgress));
}

void TestDownloads::downloadAllSkipsStacksAlreadyHere()
{
    QVERIFY(start(QByteArray("*J1 case\nR7 1500 2000\n;"), { serverRows.at(2) }));
    m_win->dloadallButton->click();
    QCOMPARE(m_win->serverstackBox->selectedItems().size(), serverRows.size());
    WAIT_FOR_RUN_END();

    QCOMPARE(m_service.requestLines(),
        QStringList({ pathRequest(serverRows.at(0)), fileRequest(serverRows.at(0)),
            pathRequest(serverRows.at(1)), fileRequest(serverRows.at(1)),
            pathRequest(serverRows.at(3)), fileRequest(serverRows.at(3)),
            pathRequest(serverRows.at(4)), fileRequest(serverRows.at(4)) }));
    QCOMPARE(m_win->remaining.first(), QStringLiteral("4 stacks remaining..."));
    QCOMPARE(filesUnder(stacksFolder()), serverRows);
    for (int k : { 0, 1, 3, 4 })
        QCOMPARE(TestFiles::readFile(stacksFolder() + QLatin1Char('/') + serverRows.at(k)),
            served(serverRows.at(k)));
    // The stack already here is left as it was.
    QCOMPARE(TestFiles::readFile(stacksFolder() + QLatin1Char('/') + serverRows.at(2)),
        QByteArray("here before"));
    QCOMPARE(MainWindowTest::localListLines(*m_win),
        QStringList({ "J1 case", "  R7 1000 2000", "  R7 1000 2500", "  R7 1500 2000",
            "  R7 1500 2500", "  R7 2000 2000" }));
}

void TestDownloads::existsLocally_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");

    QTest::newRow("stack file") << "R1 2 3" << true;
    QTest::newRow("hidden stack file") << ".R1 2 4" << true;
    QTest::newRow("queued") << "R1 2 7" << true;
    QTest::newRow("queued, being downloaded") << "R1 2 8" << true;
    QTest::newRow("folder of that name") << "R1 2 5" << false;
    QTest::newRow("symbolic link to a file") << "R1 2 6" << false;
    QTest::newRow("extra spaces") << "R1  2 3" << false;
    QTest::newRow("other letter case") << "r1 2 3" << false;
    QTest::newRow("nowhere") << "R1 2 9" << false;
}

void TestDownloads::existsLocally()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);

    QVERIFY(start());
    // A listing taken before the files came must not hide them.
    QVERIFY(!m_win->existsLocally(QStringLiteral("R1 2 3")));
    const QString stacks = stacksFolder() + QLatin1Char('/');
    QVERIFY(TestFiles::writeFile(stacks + "R1 2 3", "stack"));
    QVERIFY(TestFiles::writeFile(stacks + ".R1 2 4", "stack"));
    QVERIFY(QDir().mkdir(stacks + "R1 2 5"));
    QVERIFY(TestFiles::writeFile(stacks + "R1 2 5/target", "stack"));
    QVERIFY(QFile::link(stacks + "R1 2 5/target", stacks + "R1 2 6"));
    m_win->downloadQueue = { QStringLiteral("R1 2 7"), QStringLiteral("R1 2 8") };

    QCOMPARE(m_win->existsLocally(name), exists);
}

void TestDownloads::nothingNewSendsNoRequest()
{
    QVERIFY(start(QByteArray(), { serverRows.at(0) }));
    m_win->downloadStatus->setText(QStringLiteral("before"));
    setTotalSteps(m_win->jobProgress, 7);
    select({ 0 });
    m_win->dloadselectedButton->click();

    QVERIFY(MainWindowTest::poolIsIdle(*m_win));
    QVERIFY(m_win->downloadQueue.isEmpty());
    QCOMPARE(m_win->downloadStatus->text(), QStringLiteral("0 stacks remaining..."));
    QVERIFY(idle(m_win->jobProgress));
    // A request for a stack of its own would go out after this one.
    m_win->checkVersion();
    QTRY_VERIFY(MainWindowTest::poolIsIdle(*m_win));
    QCOMPARE(m_service.requestTargets(), QStringList { "/cgi-bin/vorsk?f=zelvaversion" });
}

void TestDownloads::pressDuringRunQueuesBehind()
{
    QVERIFY(start());
    m_service.sendSlowly(QStringLiteral("/stacks/*"), 100, 30);
    select({ 0 });
    m_win->dloadselectedButton->click();
    QTRY_VERIFY(m_service.requestLines().contains(fileRequest(serverRows.at(0))));
    const int channels = m_win->connections.size();

    select({ 0, 2 });
    m_win->dloadselectedButton->click();
    QCOMPARE(m_win->connections.size(), channels);
    int busy = 0;
    for (MyHTTP *channel : std::as_const(m_win->connections))
        busy += channel->busy();
    QCOMPARE(busy, 1);
    QCOMPARE(m_win->downloadQueue, QVector<QString>({ serverRows.at(2), serverRows.at(0) }));
    WAIT_FOR_RUN_END();

    QCOMPARE(m_service.requestLines(),
        QStringList({ pathRequest(serverRows.at(0)), fileRequest(serverRows.at(0)),
            pathRequest(serverRows.at(2)), fileRequest(serverRows.at(2)) }));
    QCOMPARE(m_win->remaining,
        QStringList({ "1 stack remaining...", "2 stacks remaining...", "1 stack remaining...",
            "0 stacks remaining..." }));
    QCOMPARE(m_win->steps.at(1).status, QStringLiteral("Downloading Stack: R7 1500 2000"));
    QCOMPARE(filesUnder(stacksFolder()), QStringList({ serverRows.at(0), serverRows.at(2) }));
    QCOMPARE(TestFiles::readFile(stacksFolder() + QLatin1Char('/') + serverRows.at(2)),
        served(serverRows.at(2)));
}

void TestDownloads::progressBarsFollowTheRun()
{
    QVERIFY(start());
    // The second stack's body comes in slow chunks of unknown total length.
    m_service.sendChunked(QStringLiteral("/stacks/R7%201500%202500"), 100, 30);
    select({ 1, 3 });
    m_win->dloadselectedButton->click();

    // While the chunked body arrives, the stack bar has no steps and is not busy.
    QTRY_VERIFY(!m_win->bars.isEmpty() && m_win->bars.last().task == QLatin1String("download")
        && m_win->bars.last().done > 0 && m_win->bars.last().total == 0
        && !MainWindowTest::poolIsIdle(*m_win));
    QVERIFY(idle(m_win->stackProgress));
    WAIT_FOR_RUN_END();

    // Both stack lines are as long, so both stack paths are as long.
    const int url = m_service.url(QStringLiteral("/stacks/R7%201000%202500")).size();
    const int firstSize = served(serverRows.at(1)).size();
    const int secondSize = served(serverRows.at(3)).size();
    const QList<QList<Bars>> transfers = m_win->barsByTransfer();
    QCOMPARE(transfers.size(), 4);
    const Bars firstPath = transfers.at(0).last();
    const Bars firstFile = transfers.at(1).last();
    const Bars secondPath = transfers.at(2).last();

    // The first report sizes the run by the stack path reply: two stacks of its size.
    QCOMPARE(firstPath.task, QStringLiteral("get stack path"));
    QCOMPARE(firstPath.total, url);
    QCOMPARE(firstPath.jobSteps, 2 * url);
    QCOMPARE(firstPath.jobValue, url);
    // The first stack's file fills the stack bar; the total bar cannot take its bytes.
    QCOMPARE(firstFile.task, QStringLiteral("download"));
    QCOMPARE(firstFile.done, firstSize);
    QCOMPARE(firstFile.total, firstSize);
    QCOMPARE(firstFile.stackSteps, firstSize);
    QCOMPARE(firstFile.stackValue, firstSize);
    QCOMPARE(firstFile.jobSteps, 2 * url);
    QCOMPARE(firstFile.jobValue, url);
    // One stack done: the next report, a stack path's, gives the average.
    QCOMPARE(secondPath.task, QStringLiteral("get stack path"));
    QCOMPARE(secondPath.jobSteps, 2 * url);
    QCOMPARE(secondPath.jobValue, 2 * url);
    QCOMPARE(secondPath.stackSteps, url);
    QCOMPARE(secondPath.stackValue, url);
    // The chunked body has no total until its end: the stack bar stays idle
    // meanwhile, and the total bar keeps its size.
    const QList<Bars> chunks = transfers.at(3);
    QVERIFY(chunks.size() > 1);
    for (qsizetype k = 0; k + 1 < chunks.size(); ++k) {
        QCOMPARE(chunks.at(k).task, QStringLiteral("download"));
        QCOMPARE(chunks.at(k).total, 0);
        QCOMPARE(chunks.at(k).stackSteps, 0);
        QCOMPARE(chunks.at(k).jobSteps, 2 * url);
    }
    QCOMPARE(chunks.last().done, secondSize);
    QCOMPARE(chunks.last().total, secondSize);
    QCOMPARE(chunks.last().stackValue, secondSize);
    QCOMPARE(chunks.last().jobSteps, 2 * url);

    QVERIFY(idle(m_win->jobProgress));
    QVERIFY(idle(m_win->stackProgress));

    // The run's channel keeps its bar and its report: a later request moves the bar.
    m_win->bars.clear();
    m_win->checkVersion();
    QTRY_VERIFY(!m_win->bars.isEmpty() && MainWindowTest::poolIsIdle(*m_win));
    const int version = int(qstrlen("Zelva 3-D 1.7"));
    QCOMPARE(m_win->bars.last().stackSteps, version);
    QCOMPARE(m_win->bars.last().stackValue, version);
    QCOMPARE(m_win->avgStackBytes, version);
}

void TestDownloads::cancelStopsTheTransfer()
{
    QVERIFY(start());
    m_service.sendSlowly(QStringLiteral("/stacks/*"), 100, 50);
    select({ 0, 1 });
    m_win->dloadselectedButton->click();
    QTRY_VERIFY(!m_win->bars.isEmpty() && m_win->bars.last().task == QLatin1String("download")
        && m_win->bars.last().done > 0);
    const int stepsBefore = m_win->steps.size();

    m_win->canceltransButton->click();

    QVERIFY(m_win->connections.isEmpty());
    QVERIFY(!m_win->newConnection);
    QVERIFY(m_win->downloadQueue.isEmpty());
    QCOMPARE(m_win->downloadJobs.size(), 2);
    QCOMPARE(m_win->downloadStatus->text(), QStringLiteral("0 stacks remaining..."));
    QCOMPARE(m_win->statusLabel->text(), QStringLiteral("Job Cancelled."));
    QCOMPARE(m_win->doneCount, 0);
    QCOMPARE(m_win->lastDoneCount, 0);
    QCOMPARE(m_win->avgStackBytes, 0);
    QVERIFY(idle(m_win->jobProgress));
    QVERIFY(idle(m_win->stackProgress));
    QCOMPARE(filesUnder(stacksFolder()), QStringList());

    // The next press starts a new run on a new channel; the cancelled
    // transfer never reports.
    m_service.clearRules();
    select({ 2 });
    m_win->dloadselectedButton->click();
    QCOMPARE(m_win->connections.size(), 1);
    WAIT_FOR_RUN_END();
    QCOMPARE(m_win->steps.size(), stepsBefore + 2);
    QCOMPARE(m_win->steps.at(stepsBefore).task, QStringLiteral("get stack path"));
    QCOMPARE(filesUnder(stacksFolder()), QStringList { serverRows.at(2) });
    QCOMPARE(MainWindowTest::localListLines(*m_win), QStringList({ "J1 case", "  R7 1500 2000" }));
}

void TestDownloads::failedRequestHaltsTheRun_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("requests");

    QTest::newRow("stack path refused") << "/cgi-bin/tallex" << 500 << -1 << 1;
    QTest::newRow("stack file missing") << "/stacks/*" << 404 << -1 << 2;
    QTest::newRow("stack file cut short") << "/stacks/*" << 0 << 100 << 2;
}

void TestDownloads::failedRequestHaltsTheRun()
{
    QFETCH(QString, pattern);
    QFETCH(int, status);
    QFETCH(int, cut);
    QFETCH(int, requests);

    const QByteArray localJobs("*J0\nR1 1 1\n;");
    QVERIFY(start(localJobs, { "R1 1 1" }));
    if (status > 0)
        m_service.failWithStatus(pattern, status);
    else
        m_service.cutAfter(pattern, cut);
    select({ 0, 1 });
    m_win->dloadselectedButton->click();
    QTRY_COMPARE(m_win->connected, 0);
    QTRY_VERIFY(MainWindowTest::poolIsIdle(*m_win));

    // Only the failed stack's requests, no later stack's. The toolkit sends a
    // GET once more by itself when the connection closes before it has read
    // the reply's head, which a cut body can race on a busy machine.
    QStringList sent = m_service.requestLines();
    sent.removeDuplicates();
    QCOMPARE(sent.size(), requests);
    QCOMPARE(m_win->statusLabel->text(),
        QStringLiteral("Connection to ") + m_service.host() + QStringLiteral(" failed!"));
    QCOMPARE(m_win->downloadStatus->text(), QStringLiteral("0 stacks remaining..."));
    QCOMPARE(m_win->downloadQueue, QVector<QString>({ serverRows.at(1), serverRows.at(0) }));
    QCOMPARE(filesUnder(stacksFolder()), QStringList { "R1 1 1" });
    QCOMPARE(TestFiles::readFile(localJobsPath()), localJobs);
    QCOMPARE(MainWindowTest::localListLines(*m_win), QStringList({ "J0", "  R1 1 1" }));

    // Halted: a further press queues but does not resume the run.
    m_service.clearRules();
    select({ 2 });
    m_win->dloadselectedButton->click();
    QVERIFY(MainWindowTest::poolIsIdle(*m_win));
    QCOMPARE(m_win->downloadQueue.size(), 3);
    m_win->canceltransButton->click();
    QVERIFY(m_win->downloadQueue.isEmpty());
    QCOMPARE(m_win->statusLabel->text(), QStringLiteral("Job Cancelled."));
    QCOMPARE(m_service.requestLines().size(), requests);
}

void TestDownloads::stackLineOutsideTheFolderIsRefused_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("parent folder") << "../outside 1 2";
    QTest::newRow("two folders up") << "../../outside 1 2";
    QTest::newRow("the parent itself") << "..";
    QTest::newRow("absolute path") << "/tmp/zelva-outside 1 2";
}

void TestDownloads::stackLineOutsideTheFolderIsRefused()
{
    QFETCH(QString, line);

    QVERIFY(start());
    m_win->serverstackBox->insertItem(0, line);
    select({ 0, 1 });
    m_win->dloadselectedButton->click();
    QCOMPARE(m_win->remaining.first(), QStringLiteral("1 stack remaining..."));
    WAIT_FOR_RUN_END();

    // Only the sound stack is asked for and stored; nothing lands elsewhere.
    QCOMPARE(m_service.requestLines(),
        QStringList({ pathRequest(serverRows.at(0)), fileRequest(serverRows.at(0)) }));
    QCOMPARE(filesUnder(m_home.path()),
        QStringList({ ".config/Zelva/Zelva 3-D.ini", ".localjobs", ".veloriaprefs",
            "location/stacks/R7 1000 2000" }));
    QCOMPARE(MainWindowTest::localListLines(*m_win), QStringList({ "J1 case", "  R7 1000 2000" }));
}

void TestDownloads::stackLineTheLocalJobsFileCannotHoldIsRefused_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("begins with a semicolon: the end line") << ";X 1 2";
    QTest::newRow("begins with a star: a job line") << "*X 1 2";
    QTest::newRow("longer than a line, a semicolon where it is cut")
        << QString(98, QLatin1Char('X')) + QStringLiteral(";Y 1 2");
}

// The server offers the stack and would serve it; the local jobs file would
// read it as its end or as a job, and lose the jobs after it for good.
void TestDownloads::stackLineTheLocalJobsFileCannotHoldIsRefused()
{
    QFETCH(QString, line);

    QVERIFY(m_service.put(QStringLiteral("stacks/") + line, served(serverRows.at(0))));
    QVERIFY(m_service.put(
        QStringLiteral("jobs/JH/stacks.txt"), (line + "\n" + serverRows.at(0) + "\n").toLatin1()));
    QVERIFY(m_service.put(QStringLiteral("jobs/JH/scope.txt"), "olympus\n"));
    QVERIFY(start("*K later\nR1 1 1\n;", { "R1 1 1" }));
    pickServerJob(QStringLiteral("JH"), 2);
    QCOMPARE(m_win->serverstackBox->item(0)->text(), line);
    select({ 0, 1 });
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(
            QStringLiteral("Stack refused, its name is no file name in the stacks folder: \"")
            + line + QStringLiteral("\"")));
    m_win->dloadselectedButton->click();
    QCOMPARE(m_win->remaining.first(), QStringLiteral("1 stack remaining..."));
    WAIT_FOR_RUN_END();

    QCOMPARE(MainWindowTest::scriptTargets(m_service),
        QStringList({ pathRequest(serverRows.at(0)).mid(4).chopped(9) }));
    QVERIFY(m_service.requestLines().contains(fileRequest(serverRows.at(0))));
    QCOMPARE(
        TestFiles::readFile(localJobsPath()), QByteArray("*JH\nR7 1000 2000\n*K later\nR1 1 1\n;"));
    const QStringList shown { "JH", "  R7 1000 2000", "K later", "  R1 1 1" };
    QCOMPARE(MainWindowTest::localListLines(*m_win), shown);
    // A later start finds every job again.
    m_win.reset();
    DownloadWin again;
    QCOMPARE(MainWindowTest::localListLines(again), shown);
}

void TestDownloads::stackLocationOffTheWebFails_data()
{
    QTest::addColumn<QString>("location"); // with the home folder and a silent port filled in
    QTest::addColumn<bool>("fetched");

    QTest::newRow("local file") << "file://{home}/.localjobs" << false;
    QTest::newRow("inline data") << "data:application/octet-stream;base64,c3RhY2s=" << false;
    // Fetched, but the server never answers: the inactivity bound ends it.
    QTest::newRow("silent web server") << "http://127.0.0.1:{silent}/stacks/R7" << true;
}

// The stack counts as failed: nothing is written, the run halts with the
// stack still queued, and the user reads the failure text.
void TestDownloads::stackLocationOffTheWebFails()
{
    QFETCH(QString, location);
    QFETCH(bool, fetched);

    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QVERIFY(TestHome::setSetting(QStringLiteral("network/inactivityTimeout"), 1));
    location.replace(QStringLiteral("{home}"), m_home.path());
    location.replace(QStringLiteral("{silent}"), QString::number(silent.serverPort()));
    FixedReplyServer server(location.toLatin1());
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const QByteArray localJobs("*J0\nR1 1 1\n;");
    QVERIFY(start(localJobs, { "R1 1 1" }));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    m_win->serverEdit->setText(host);

    ConsoleCapture console;
    select({ 0 });
    m_win->dloadselectedButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_win->connected, 0, 10000);
    QVERIFY(TestHome::setSetting(QStringLiteral("network/inactivityTimeout"), QVariant()));

    QCOMPARE(m_win->statusLabel->text(), QStringLiteral("Connection to %1 failed!").arg(host));
    QCOMPARE(m_win->downloadStatus->text(), QStringLiteral("0 stacks remaining..."));
    QCOMPARE(m_win->downloadQueue, QVector<QString>({ serverRows.at(0) }));
    QCOMPARE(filesUnder(stacksFolder()), QStringList { "R1 1 1" });
    QCOMPARE(TestFiles::readFile(localJobsPath()), localJobs);
    const QStringList notes = console.program();
    if (fetched) {
        QCOMPARE(notes, QStringList());
    } else {
        QCOMPARE(notes,
            QStringList { QStringLiteral(
                "Stack not fetched, its location is no http or https URL: \"R7 1000 2000\"") });
    }
}

void TestDownloads::namesAtTheLineLimitReadBack_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("stored");

    QTest::newRow("98 characters") << 98 << true;
    QTest::newRow("99 characters: a whole read") << 99 << true;
    QTest::newRow("100 characters: more than a read") << 100 << false;
}

// A stack name and a job name of the given length go into the local jobs file
// with a download and come back at the next start: the stack whole or not at
// all, the job cut to what one job line holds; the stack then shows its header
// and opens in "Analyze".
void TestDownloads::namesAtTheLineLimitReadBack()
{
    QFETCH(int, length);
    QFETCH(bool, stored);

    const QString stack = QStringLiteral("R7 1000 ") + QString(length - 8, QLatin1Char('x'));
    const QString job(length, QLatin1Char('J'));
    QVERIFY(m_service.put(QStringLiteral("stacks/") + stack, served(serverRows.at(1))));
    QVERIFY(m_service.put(QStringLiteral("jobs/") + job + QStringLiteral("/stacks.txt"),
        (serverRows.at(0) + "\n" + stack + "\n").toLatin1()));
    QVERIFY(
        m_service.put(QStringLiteral("jobs/") + job + QStringLiteral("/scope.txt"), "olympus\n"));
    QVERIFY(start("*K later\nR1 1 1\n;", { "R1 1 1" }));
    pickServerJob(job, 2);
    select({ 0, 1 });
    if (!stored) {
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("Stack refused, its name is no file name in the stacks "
                                      "folder: \"")
                + stack + QStringLiteral("\"")));
    }
    m_win->dloadselectedButton->click();
    WAIT_FOR_RUN_END();

    const QString jobKept = job.left(98);
    QStringList shown { jobKept, QStringLiteral("  ") + serverRows.at(0) };
    if (stored)
        shown << QStringLiteral("  ") + stack;
    shown << QStringLiteral("K later") << QStringLiteral("  R1 1 1");
    QByteArray jobsFile = "*" + jobKept.toLatin1() + "\n" + serverRows.at(0).toLatin1() + "\n";
    if (stored)
        jobsFile += stack.toLatin1() + "\n";
    jobsFile += "*K later\nR1 1 1\n;";
    QCOMPARE(TestFiles::readFile(localJobsPath()), jobsFile);
    QCOMPARE(QFile::exists(stacksFolder() + QLatin1Char('/') + stack), stored);

    m_win.reset();
    DownloadWin again;
    QCOMPARE(MainWindowTest::localListLines(again), shown);
    if (!stored)
        return;
    const QList<QTreeWidgetItem *> items
        = again.clientstackListView->findItems(stack, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(items.size(), 1);
    again.clientstackListView->setCurrentItem(items.first());
    QCOMPARE(again.slideLabel->text(), QStringLiteral("R7"));
    QCOMPARE(again.stackInfo.fileSize, int(served(serverRows.at(1)).size()));
    QTest::mouseClick(again.countButton, Qt::LeftButton);
    QCOMPARE(again.imageWindow->veloriaStack->tempFile, stacksFolder() + QLatin1Char('/') + stack);
    QCOMPARE(again.imageWindow->stackBuffer, served(serverRows.at(1)));
}

namespace {

const QByteArray earlyJobs("*EARLY1\nE1 1 1\nE1 2 2\n*EARLY2\nE2 1 1\n;");

// Every entry under root, folders and hidden ones included.
QStringList entriesUnder(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Whether this thread reaches the file at path; stat() itself, as a failure
// to reach it must not be taken for a missing file.
bool reachable(const QString &path)
{
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

// Puts the fault in place in home (or mends it) and checks that it stops this
// thread as it stops the program.
bool setFault(const QString &home, const QString &fault, bool mend)
{
    const QString prefs = home + QStringLiteral("/.veloriaprefs");
    const QString stacks = home + QStringLiteral("/location/stacks");
    const auto mode = [](const QString &path, QFile::Permissions permissions) {
        return QFile::setPermissions(path, permissions);
    };
    const QFile::Permissions folder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (fault == QLatin1String("prefs 000"))
        return mend ? mode(prefs, QFile::ReadOwner | QFile::WriteOwner)
                    : mode(prefs, {}) && !QFile(prefs).open(QIODevice::ReadOnly);
    if (fault == QLatin1String("location gone")) {
        const QString location = home + QStringLiteral("/location");
        const QString away = home + QStringLiteral("/unplugged");
        return mend ? QDir().rename(away, location) : QDir().rename(location, away);
    }
    if (fault == QLatin1String("stacks 000"))
        return mend ? mode(stacks, folder)
                    : mode(stacks, {}) && !reachable(stacks + QStringLiteral("/E1 1 1"));
    if (fault == QLatin1String("stacks 300"))
        return mend ? mode(stacks, folder)
                    : mode(stacks, QFile::WriteOwner | QFile::ExeOwner)
                && QDir(stacks).entryList(QDir::Files).isEmpty()
                && reachable(stacks + QStringLiteral("/E1 1 1"));
    if (fault == QLatin1String("stacks file")) {
        const QString away = home + QStringLiteral("/location/stacks-away");
        return mend ? QFile::remove(stacks) && QDir().rename(away, stacks)
                    : QDir().rename(stacks, away) && TestFiles::writeFile(stacks, "not a folder");
    }
    return false;
}

} // namespace

void TestDownloads::unusableStacksFolderLosesNoJob_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("problem"); // {home}: the home folder

    QTest::newRow("location file unreadable")
        << "prefs 000"
        << "the location file {home}/.veloriaprefs cannot be read (Permission denied)";
    QTest::newRow("location folder gone")
        << "location gone"
        << "the stacks location {home}/location cannot be entered (No such file or directory)";
    QTest::newRow("stacks folder not enterable")
        << "stacks 000"
        << "the stacks folder {home}/location/stacks cannot be entered (Permission denied)";
    QTest::newRow("stacks folder not listable")
        << "stacks 300"
        << "the stacks folder {home}/location/stacks cannot be listed (Permission denied)";
    QTest::newRow("stacks folder is a file")
        << "stacks file"
        << "the stacks folder {home}/location/stacks cannot be entered (Not a directory)";
}

// The user starts, picks a job and presses "Download All" while the stacks
// folder cannot be used: the user reads where and why, no stack is fetched or
// stored anywhere, and the local jobs file keeps every job. Once the folder is
// mended, the next press downloads into it and the earlier jobs stay.
void TestDownloads::unusableStacksFolderLosesNoJob()
{
    QFETCH(QString, fault);
    QFETCH(QString, problem);

    QVERIFY(m_service.put(QStringLiteral("jobs/JH/stacks.txt"),
        (serverRows.at(0) + "\n" + serverRows.at(1) + "\n").toLatin1()));
    QVERIFY(m_service.put(QStringLiteral("jobs/JH/scope.txt"), "olympus\n"));
    const QByteArray firstServed = served(serverRows.at(0));
    // The settings of the run stay under the test's home: nobody reads them too.
    QVERIFY(QFile::setPermissions(m_home.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
            | QFile::ExeOther));
    // A working folder anyone could write into, which must stay empty.
    QTemporaryDir work;
    QVERIFY(QFile::setPermissions(work.path(), QFile::Permissions(0x7777)));
    QVERIFY(QDir::setCurrent(work.path()));

    std::unique_ptr<QTemporaryDir> home;
    // Root would pass every permission bit; the program's thread works as nobody.
    FileAccessAsNobody asNobody;
    QVERIFY(asNobody.active());
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    const QString h = home->path();
    problem.replace(QStringLiteral("{home}"), h);
    QVERIFY(TestHome::storeLocation(h, h + QStringLiteral("/location")));
    QVERIFY(QDir(h).mkpath(QStringLiteral("location/stacks")));
    for (const char *stack : { "E1 1 1", "E1 2 2", "E2 1 1" })
        QVERIFY(TestFiles::writeFile(h + QStringLiteral("/location/stacks/") + stack, "early"));
    QVERIFY(TestFiles::writeFile(h + QStringLiteral("/.localjobs"), earlyJobs));
    TestHome::useHome(h);
    QVERIFY(setFault(h, fault, false));
    const QStringList before = entriesUnder(h);

    const QString unavailable = QStringLiteral("Local stacks unavailable: ") + problem
        + QStringLiteral(". No stack is stored until it can be used.");
    QVERIFY(startWindow());
    QCOMPARE(m_win->statusLabel->text(), unavailable);
    QVERIFY(m_win->clientstackListView->topLevelItemCount() == 0);
    pickServerJob(QStringLiteral("JH"), 2);
    m_win->dloadallButton->click();

    QCOMPARE(m_win->statusLabel->text(), unavailable);
    QVERIFY(m_win->downloadQueue.isEmpty());
    QVERIFY(QTest::qWaitFor([this] { return MainWindowTest::poolIsIdle(*m_win); }));
    QCOMPARE(MainWindowTest::scriptTargets(m_service), QStringList());
    QCOMPARE(TestFiles::readFile(h + QStringLiteral("/.localjobs")), earlyJobs);
    QCOMPARE(entriesUnder(h), before);
    QCOMPARE(entriesUnder(work.path()), QStringList());

    QVERIFY(setFault(h, fault, true));
    m_win->dloadallButton->click();
    WAIT_FOR_RUN_END();
    QCOMPARE(TestFiles::readFile(h + QStringLiteral("/.localjobs")),
        QByteArray("*EARLY1\nE1 1 1\nE1 2 2\n*EARLY2\nE2 1 1\n*JH\n") + serverRows.at(0).toLatin1()
            + "\n" + serverRows.at(1).toLatin1() + "\n;");
    QCOMPARE(TestFiles::readFile(h + QStringLiteral("/location/stacks/") + serverRows.at(0)),
        firstServed);
    QCOMPARE(entriesUnder(work.path()), QStringList());
    m_win.reset();
}

// The folder goes while a run is on (a disk pulled out): the stack that
// arrives next is stored nowhere, the run ends with the reason, and the local
// jobs file keeps what was stored before.
void TestDownloads::stacksFolderLostDuringARunEndsIt()
{
    QVERIFY(start("*J0\nR1 1 1\n;", { "R1 1 1" }));
    const QString away = stacksFolder() + QStringLiteral("-away");
    bool pulled = false;
    m_win->beforeRefresh = [&] {
        if (!std::exchange(pulled, true))
            QVERIFY(QDir().rename(stacksFolder(), away)
                && TestFiles::writeFile(stacksFolder(), "not a folder"));
    };
    select({ 0, 1 });
    m_win->dloadselectedButton->click();

    const QString unavailable = QStringLiteral("Local stacks unavailable: the stacks folder ")
        + stacksFolder()
        + QStringLiteral(" cannot be entered (Not a directory). No stack is stored until it can "
                         "be used.");
    QTRY_COMPARE_WITH_TIMEOUT(m_win->statusLabel->text(), unavailable, 30000);
    QVERIFY(m_win->downloadQueue.isEmpty());
    QCOMPARE(m_win->downloadStatus->text(), QStringLiteral("0 stacks remaining..."));
    QCOMPARE(m_win->doneCount, 0);
    QVERIFY(idle(m_win->jobProgress));
    QVERIFY(m_service.requestLines().contains(fileRequest(serverRows.at(1))));
    QVERIFY(QTest::qWaitFor([this] { return MainWindowTest::poolIsIdle(*m_win); }));
    QCOMPARE(filesUnder(away), QStringList({ "R1 1 1", serverRows.at(0) }));
    QCOMPARE(filesUnder(m_home.path()).filter(serverRows.at(1)), QStringList());
    QCOMPARE(
        TestFiles::readFile(localJobsPath()), QByteArray("*J0\nR1 1 1\n*J1 case\nR7 1000 2000\n;"));

    QVERIFY(QFile::remove(stacksFolder()));
    QVERIFY(QDir().rename(away, stacksFolder()));
}

QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
