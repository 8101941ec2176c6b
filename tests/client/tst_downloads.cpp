// Download runs of the main window against the stand-in service on loopback:
// queueing, the stack path and the stack file on one channel, the stack files
// in the stacks folder, the local list and the local jobs file, both progress
// bars, cancelling and failed requests.

#include "fullfilesystem.h"
#include "hostilefiles.h"
#include "imagewindow.h"
#include "lockholder.h"
#include "mainwindowtest.h"
#include "myhttp.h"
#include "privatemariadb.h"
#include "progresssteps.h"
#include "stackfilewriter.h"
#include "stacklistreply.h"
#include "standinservice.h"
#include "testfiles.h"
#include "testhome.h"
#include "veloriastack.h"
#include "veloriawin.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace {

const QStringList serverRows
    = { "R7 1000 2000", "R7 1000 2500", "R7 1500 2000", "R7 1500 2500", "R7 2000 2000" };

// What earlier runs left in the local jobs file, each stack's file in place.
const QByteArray earlyJobs("*EARLY1\nE1 1 1\nE1 2 2\n*EARLY2\nE2 1 1\n;");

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

// The stored stacks that the local list or the local jobs file lacks or lists
// more than once, each named with where; empty when each is there once.
QStringList unlistedStacks(
    const QString &stacksFolder, const QString &jobsPath, const VeloriaWin &win)
{
    QStringList faults;
    const QStringList shown = MainWindowTest::localListLines(win);
    const QList<QByteArray> lines = TestFiles::readFile(jobsPath).split('\n');
    for (const QString &stack : QDir(stacksFolder).entryList(QDir::Files | QDir::Hidden)) {
        if (shown.count(QStringLiteral("  ") + stack) != 1)
            faults << QStringLiteral("local list: ") + stack;
        if (lines.count(stack.toLatin1()) != 1)
            faults << QStringLiteral("local jobs file: ") + stack;
    }
    return faults;
}

// The end of a run in which one stack of total was refused for its name.
QString refusedText(const QString &name, int total)
{
    return QStringLiteral("Job incomplete: 1 of %1 %2 not stored. ")
               .arg(total)
               .arg(total == 1 ? QStringLiteral("stack") : QStringLiteral("stacks"))
        + name + QStringLiteral(" was not stored: its name is no file name in the stacks folder.");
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

    // Runs before each reply is handled, with the task it answers.
    std::function<void(const QString &task)> beforeReply;
    void dataReady(int i) override
    {
        const QString task = connections.value(i) ? connections.value(i)->task : QString();
        if (beforeReply)
            beforeReply(task);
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
    // What each press asked existsLocally() and what it answered.
    QStringList askedExists;
    bool existsLocally(QString stackLine) override
    {
        const bool exists = VeloriaWin::existsLocally(stackLine);
        askedExists << stackLine + (exists ? QStringLiteral(": here") : QStringLiteral(": new"));
        return exists;
    }
    // Runs before each record of a stored stack in the local jobs file.
    std::function<void()> beforeWrite;
    int jobsFileWrites = 0;
    void writeJobsFile() override
    {
        if (beforeWrite)
            beforeWrite();
        ++jobsFileWrites;
        VeloriaWin::writeJobsFile();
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
    void pressAsksExistsLocallyForEachRow();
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
    void unusableJobsFileStoresNoStack_data();
    void unusableJobsFileStoresNoStack();
    void lockHeldByAnotherProgramHoldsTheWindowOnlyBriefly_data();
    void lockHeldByAnotherProgramHoldsTheWindowOnlyBriefly();
    void storedStackIsListedOnce_data();
    void storedStackIsListedOnce();
    void twoWindowsOnOneHomeDownloadInTurn();
    void runThatStoredLessSaysSo_data();
    void runThatStoredLessSaysSo();
    void downloadAllQueuesALongListInOrder();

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
    // A window once its start-up requests are over: the server field, the
    // server's stacks and the job list filled, job " J1  case " current.
    bool setUp(DownloadWin &win);
    // Picks job in the job list and waits for its stackCount stacks from the server.
    bool pickServerJob(const QString &job, int stackCount);
    bool pickServerJobListing(const QString &job, const QStringList &lines);
    void select(const QList<int> &rows);
    // With the job "JH" on the server (stacks 0 and 1) and a working folder
    // anyone may write into (work, made the current folder), the thread goes
    // on as nobody (asNobody), whom permission bits stop even under root,
    // and makes a home of nobody's whose stacks location is home/location,
    // holding the early jobs and their stacks. The home files go into
    // homeFolder under it (the home itself when empty), on a file system of
    // its own (full) when asked for.
    bool makeEarlyHome(QTemporaryDir &work, std::optional<FileAccessAsNobody> &asNobody,
        std::unique_ptr<QTemporaryDir> &home, const QString &homeFolder = QString(),
        std::unique_ptr<FullFileSystem> *full = nullptr);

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
    return setUp(*m_win);
}

bool TestDownloads::setUp(DownloadWin &win)
{
    // The version request of the start-up has succeeded, so counts are shown.
    if (!QTest::qWaitFor([&win] { return MainWindowTest::poolIsIdle(win) && win.connected == 1; }))
        return false;
    win.steps.clear();
    win.bars.clear();
    win.remaining.clear();
    m_service.clearLog();
    win.serverEdit->setText(m_service.host());
    win.listMode = QStringLiteral("1");
    win.serverstackBox->addItems(serverRows);
    new QTreeWidgetItem(win.joblistView, { QStringLiteral("J2") });
    auto *job = new QTreeWidgetItem(win.joblistView, { QStringLiteral(" J1  case ") });
    win.joblistView->setCurrentItem(job);
    return true;
}

bool TestDownloads::pickServerJob(const QString &job, int stackCount)
{
    // The user picks the job; the server lists the stacks.
    m_win->serverstackBox->clear();
    auto *item = new QTreeWidgetItem(m_win->joblistView, { job });
    QTest::mouseClick(m_win->joblistView->viewport(), Qt::LeftButton, {},
        MainWindowTest::centreOf(m_win->joblistView, m_win->joblistView->indexFromItem(item)));
    if (!QTest::qWaitFor([&] {
            return m_win->serverstackBox->count() == stackCount
                && MainWindowTest::poolIsIdle(*m_win);
        }))
        return false;
    m_service.clearLog();
    m_win->remaining.clear();
    return true;
}

// As pickServerJob(), for a job whose stack list holds lines; one longer than
// any stack name never reaches the list (the reply refuses it with a
// warning), so it is put back at its row by hand, and the download's own
// check of the name is what meets it.
bool TestDownloads::pickServerJobListing(const QString &job, const QStringList &lines)
{
    QList<int> longRows;
    for (int row = 0; row < lines.size(); ++row) {
        if (lines.at(row).size() > StackListReply::longestLine)
            longRows << row;
    }
    if (!longRows.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("Stack lines refused, longer than any stack name: %1")
                           .arg(longRows.size())));
    }
    if (!pickServerJob(job, int(lines.size() - longRows.size())))
        return false;
    for (int row : longRows)
        m_win->serverstackBox->insertItem(row, lines.at(row));
    return true;
}

void TestDownloads::select(const QList<int> &rows)
{
    m_win->serverstackBox->clearSelection();
    for (int row : rows)
        m_win->serverstackBox->item(row)->setSelected(true);
}

bool TestDownloads::makeEarlyHome(QTemporaryDir &work, std::optional<FileAccessAsNobody> &asNobody,
    std::unique_ptr<QTemporaryDir> &home, const QString &homeFolder,
    std::unique_ptr<FullFileSystem> *full)
{
    const QByteArray jobStacks = (serverRows.at(0) + "\n" + serverRows.at(1) + "\n").toLatin1();
    if (!m_service.put(QStringLiteral("jobs/JH/stacks.txt"), jobStacks)
        || !m_service.put(QStringLiteral("jobs/JH/scope.txt"), "olympus\n"))
        return false;
    // The settings of the run stay under the test's home: nobody reads them too.
    if (!QFile::setPermissions(m_home.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                | QFile::ExeOther)
        || !QFile::setPermissions(work.path(), QFile::Permissions(0x7777))
        || !QDir::setCurrent(work.path()))
        return false;
    asNobody.emplace();
    if (!asNobody->active())
        return false;
    home = std::make_unique<QTemporaryDir>();
    if (!home->isValid())
        return false;
    const QString h = home->path();
    const QString files = homeFolder.isEmpty() ? h : h + QLatin1Char('/') + homeFolder;
    if (!QDir().mkpath(files))
        return false;
    if (full)
        *full = std::make_unique<FullFileSystem>(files);
    bool ok = TestHome::storeLocation(files, h + QStringLiteral("/location"))
        && QDir(h).mkpath(QStringLiteral("location/stacks"))
        && TestFiles::writeFile(files + QStringLiteral("/.localjobs"), earlyJobs);
    for (const char *stack : { "E1 1 1", "E1 2 2", "E2 1 1" })
        ok = ok && TestFiles::writeFile(h + QStringLiteral("/location/stacks/") + stack, "early");
    TestHome::useHome(files);
    return ok;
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
    // Each new stack went in front in list order; the run works from the back.
    QCOMPARE(m_win->downloadQueue,
        QVector<QString>(
            { serverRows.at(4), serverRows.at(3), serverRows.at(1), serverRows.at(0) }));
    QCOMPARE(m_win->downloadJobs, QVector<QString>(4, QStringLiteral("J1 case")));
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

// The press answers "is it here?" through existsLocally(), row by row, from
// one listing of the stacks folder, the stacks it queues included.
void TestDownloads::pressAsksExistsLocallyForEachRow()
{
    QVERIFY(start(QByteArray(), { serverRows.at(1) }));
    m_win->serverstackBox->insertItem(3, serverRows.at(0));
    select({ 0, 1, 2, 3 });
    m_win->askedExists.clear();
    m_win->dloadselectedButton->click();
    QCOMPARE(m_win->askedExists,
        QStringList({ serverRows.at(0) + ": new", serverRows.at(1) + ": here",
            serverRows.at(2) + ": new", serverRows.at(0) + ": here" }));
    WAIT_FOR_RUN_END();
    // Each stored stack was recorded through writeJobsFile().
    QCOMPARE(m_win->jobsFileWrites, 2);
    QCOMPARE(TestFiles::readFile(localJobsPath()),
        "*J1 case\n" + serverRows.at(0).toLatin1() + "\n" + serverRows.at(1).toLatin1() + "\n"
            + serverRows.at(2).toLatin1() + "\n;");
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
    QTRY_COMPARE_WITH_TIMEOUT(m_win->statusLabel->text(), refusedText(line, 2), 30000);

    // Only the sound stack is asked for and stored; nothing lands elsewhere.
    QCOMPARE(m_service.requestLines(),
        QStringList({ pathRequest(serverRows.at(0)), fileRequest(serverRows.at(0)) }));
    QCOMPARE(filesUnder(m_home.path()),
        QStringList({ ".config/Zelva/Zelva 3-D.ini", ".localjobs", ".localjobs.lock",
            ".veloriaprefs", "location/stacks/R7 1000 2000" }));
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
    QVERIFY(pickServerJobListing(QStringLiteral("JH"), { line, serverRows.at(0) }));
    QCOMPARE(m_win->serverstackBox->item(0)->text(), line);
    select({ 0, 1 });
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(
            QStringLiteral("Stack refused, its name is no file name in the stacks folder: \"")
            + line + QStringLiteral("\"")));
    m_win->dloadselectedButton->click();
    QCOMPARE(m_win->remaining.first(), QStringLiteral("1 stack remaining..."));
    QTRY_COMPARE_WITH_TIMEOUT(m_win->statusLabel->text(), refusedText(line, 2), 30000);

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
    QVERIFY(pickServerJobListing(job, { serverRows.at(0), stack }));
    select({ 0, 1 });
    if (!stored) {
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("Stack refused, its name is no file name in the stacks "
                                      "folder: \"")
                + stack + QStringLiteral("\"")));
    }
    m_win->dloadselectedButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_win->statusLabel->text(),
        stored ? QStringLiteral("Job done.") : refusedText(stack, 2), 30000);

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

    const QByteArray firstServed = served(serverRows.at(0));
    QTemporaryDir work;
    std::unique_ptr<QTemporaryDir> home;
    std::optional<FileAccessAsNobody> asNobody;
    QVERIFY(makeEarlyHome(work, asNobody, home));
    const QString h = home->path();
    problem.replace(QStringLiteral("{home}"), h);
    QVERIFY(setFault(h, fault, false));
    const QStringList before = entriesUnder(h);

    const QString unavailable = QStringLiteral("Local stacks unavailable: ") + problem
        + QStringLiteral(". No stack is stored until it can be used.");
    QVERIFY(startWindow());
    QCOMPARE(m_win->statusLabel->text(), unavailable);
    QVERIFY(m_win->clientstackListView->topLevelItemCount() == 0);
    QVERIFY(pickServerJob(QStringLiteral("JH"), 2));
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
                         "be used. 1 of 2 stacks not stored.");
    QTRY_COMPARE_WITH_TIMEOUT(m_win->statusLabel->text(), unavailable, 30000);
    QVERIFY(m_win->downloadQueue.isEmpty());
    QCOMPARE(m_win->downloadStatus->text(), QStringLiteral("0 stacks remaining..."));
    QCOMPARE(m_win->doneCount, 0);
    QVERIFY(idle(m_win->jobProgress));
    QVERIFY(QTest::qWaitFor([this] { return MainWindowTest::poolIsIdle(*m_win); }));
    // The run ends at the rebuild that found the folder gone: the next stack
    // is neither asked for nor fetched.
    QCOMPARE(m_service.requestLines(),
        QStringList({ pathRequest(serverRows.at(0)), fileRequest(serverRows.at(0)) }));
    QCOMPARE(filesUnder(away), QStringList({ "R1 1 1", serverRows.at(0) }));
    QCOMPARE(filesUnder(m_home.path()).filter(serverRows.at(1)), QStringList());
    QCOMPARE(
        TestFiles::readFile(localJobsPath()), QByteArray("*J0\nR1 1 1\n*J1 case\nR7 1000 2000\n;"));

    QVERIFY(QFile::remove(stacksFolder()));
    QVERIFY(QDir().rename(away, stacksFolder()));
}

void TestDownloads::unusableJobsFileStoresNoStack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("problem"); // {home}: the folder of the home files
    // "start", "press" or "run": when the fault comes; a full disk shows
    // only when the first stack is recorded
    QTest::addColumn<QString>("found");

    QTest::newRow("jobs file unreadable (mode 000), then mended")
        << "jobs 000"
        << "the local jobs file {home}/.localjobs cannot be read (Permission denied)"
        << "start";
    QTest::newRow("home full at the press: told at the first record, then space freed")
        << "home full"
        << "the local jobs file {home}/.localjobs cannot be written (No space left on device)"
        << "press";
    QTest::newRow("home full during the run, then space freed")
        << "home full"
        << "the local jobs file {home}/.localjobs cannot be written (No space left on device)"
        << "run";
}

// The user presses "Download All" while the local jobs file cannot be read or
// written: the user reads which file and why, and no stack is stored that the
// file does not record (one that arrived as the file failed is taken back:
// a full disk shows only then, as nothing is written to find it out).
// Once the file is mended, the next press stores and records every stack,
// and the earlier jobs stay.
void TestDownloads::unusableJobsFileStoresNoStack()
{
    QFETCH(QString, fault);
    QFETCH(QString, problem);
    QFETCH(QString, found);

    const QByteArray firstServed = served(serverRows.at(0));
    const bool homeFull = fault == QLatin1String("home full");
    QTemporaryDir work;
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<FullFileSystem> full;
    std::optional<FileAccessAsNobody> asNobody;
    QVERIFY(makeEarlyHome(work, asNobody, home, homeFull ? QStringLiteral("home") : QString(),
        homeFull ? &full : nullptr));
    if (full && !full->mounted())
        QSKIP(qPrintable(full->whyNot()));
    const QString h = home->path();
    const QString files = homeFull ? h + QStringLiteral("/home") : h;
    const QString jobsPath = files + QStringLiteral("/.localjobs");
    problem.replace(QStringLiteral("{home}"), files);
    const auto setJobsFault = [&](bool mend) {
        if (homeFull)
            return mend ? full->mend() : full->fill();
        return mend
            ? QFile::setPermissions(jobsPath, QFile::ReadOwner | QFile::WriteOwner)
            : QFile::setPermissions(jobsPath, {}) && !QFile(jobsPath).open(QIODevice::ReadOnly);
    };
    // Besides the filler and the lock file, nothing may come or go.
    const auto entries = [&] {
        QStringList all = entriesUnder(h);
        all.removeAll(QStringLiteral("home/filler"));
        all.removeAll(QDir(h).relativeFilePath(jobsPath + QStringLiteral(".lock")));
        return all;
    };
    const QStringList before = entries();
    if (found != QLatin1String("run"))
        QVERIFY(setJobsFault(false));

    const QString unavailable = QStringLiteral("Local stacks unavailable: ") + problem
        + QStringLiteral(". No stack is stored until it can be used.");
    const QStringList earlyShown { "EARLY1", "  E1 1 1", "  E1 2 2", "EARLY2", "  E2 1 1" };
    QVERIFY(startWindow());
    if (found == QLatin1String("start")) {
        QCOMPARE(m_win->statusLabel->text(), unavailable);
        QCOMPARE(m_win->clientstackListView->topLevelItemCount(), 0);
    } else {
        QCOMPARE(MainWindowTest::localListLines(*m_win), earlyShown);
    }
    QVERIFY(pickServerJob(QStringLiteral("JH"), 2));
    bool broken = false;
    if (found == QLatin1String("run")) {
        m_win->beforeReply = [&](const QString &task) {
            if (task == QLatin1String("download") && !std::exchange(broken, true))
                QVERIFY(setJobsFault(false));
        };
    }
    m_win->dloadallButton->click();

    const bool atTheRecord = found != QLatin1String("start");
    QTRY_COMPARE_WITH_TIMEOUT(m_win->statusLabel->text(),
        atTheRecord ? unavailable + QStringLiteral(" 2 of 2 stacks not stored.") : unavailable,
        30000);
    QVERIFY(m_win->downloadQueue.isEmpty());
    QVERIFY(QTest::qWaitFor([this] { return MainWindowTest::poolIsIdle(*m_win); }));
    // Only the stack that arrived as the file failed was fetched, and no later one.
    QCOMPARE(MainWindowTest::scriptTargets(m_service).size(), atTheRecord ? 1 : 0);
    QCOMPARE(entries(), before);
    QCOMPARE(entriesUnder(work.path()), QStringList());

    m_win->beforeReply = nullptr;
    QVERIFY(setJobsFault(true));
    QCOMPARE(TestFiles::readFile(jobsPath), earlyJobs);
    m_win->dloadallButton->click();
    WAIT_FOR_RUN_END();
    QCOMPARE(TestFiles::readFile(jobsPath),
        earlyJobs.chopped(1) + "*JH\n" + serverRows.at(0).toLatin1() + "\n"
            + serverRows.at(1).toLatin1() + "\n;");
    QCOMPARE(TestFiles::readFile(h + QStringLiteral("/location/stacks/") + serverRows.at(0)),
        firstServed);
    QCOMPARE(MainWindowTest::localListLines(*m_win),
        earlyShown + QStringList({ "JH", "  " + serverRows.at(0), "  " + serverRows.at(1) }));
    QCOMPARE(
        unlistedStacks(h + QStringLiteral("/location/stacks"), jobsPath, *m_win), QStringList());
    m_win.reset();
}

void TestDownloads::lockHeldByAnotherProgramHoldsTheWindowOnlyBriefly_data()
{
    QTest::addColumn<QString>(
        "when"); // "press": held from before the press; "run": from the first record

    QTest::newRow("held at the press") << "press";
    QTest::newRow("taken during the run") << "run";
}

// Another program holds the jobs file's lock (a stray flock(1), a stopped
// copy) and keeps it a minute. "Download All" costs the window one bounded
// wait, its event loop turns on, the user reads why, and no stack is stored
// unrecorded. Once the holder is gone, the next press stores every stack.
void TestDownloads::lockHeldByAnotherProgramHoldsTheWindowOnlyBriefly()
{
    QFETCH(QString, when);

    QVERIFY(start(earlyJobs.left(earlyJobs.indexOf("*EARLY2")) + ";", { "E1 1 1", "E1 2 2" }));
    const QByteArray jobsBefore = TestFiles::readFile(localJobsPath());
    std::unique_ptr<LockHolder> other;
    const auto holdTheLock = [&] {
        other = std::make_unique<LockHolder>(localJobsPath() + QStringLiteral(".lock"));
        QVERIFY(other->holds());
    };
    if (when == QLatin1String("press"))
        holdTheLock();
    else
        m_win->beforeWrite = [&] {
            if (!other)
                holdTheLock();
        };

    // The longest the loop went without a turn, as a 5 ms heartbeat sees it.
    QElapsedTimer sinceBeat;
    qint64 longestGap = 0;
    int beats = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceBeat.restart());
        ++beats;
    });
    sinceBeat.start();
    heartbeat.start();

    const QString unavailable = QStringLiteral("Local stacks unavailable: the local jobs file ")
        + localJobsPath()
        + QStringLiteral(" is in use by another program. No stack is stored until it can be used.");
    QElapsedTimer told;
    told.start();
    m_win->dloadallButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_win->statusLabel->text(),
        when == QLatin1String("run") ? unavailable + QStringLiteral(" 5 of 5 stacks not stored.")
                                     : unavailable,
        30000);
    const qint64 toldAfter = told.elapsed();
    const int beatsWhenTold = beats;
    QTRY_VERIFY(beats > beatsWhenTold + 5);
    heartbeat.stop();
    // The wait is about two seconds; the holder keeps the lock sixty.
    QVERIFY2(longestGap < 8000, qPrintable(QString::number(longestGap)));
    QVERIFY2(toldAfter < 20000, qPrintable(QString::number(toldAfter)));
    QVERIFY(QTest::qWaitFor([this] { return MainWindowTest::poolIsIdle(*m_win); }));
    QCOMPARE(MainWindowTest::scriptTargets(m_service).size(), when == QLatin1String("run") ? 1 : 0);
    QCOMPARE(QDir(stacksFolder()).entryList(QDir::Files), QStringList({ "E1 1 1", "E1 2 2" }));
    QCOMPARE(TestFiles::readFile(localJobsPath()), jobsBefore);
    QCOMPARE(
        MainWindowTest::localListLines(*m_win), QStringList({ "EARLY1", "  E1 1 1", "  E1 2 2" }));

    m_win->beforeWrite = nullptr;
    other.reset();
    m_win->dloadallButton->click();
    WAIT_FOR_RUN_END();
    QCOMPARE(QDir(stacksFolder()).entryList(QDir::Files).size(), 2 + serverRows.size());
    QCOMPARE(unlistedStacks(stacksFolder(), localJobsPath(), *m_win), QStringList());
}

void TestDownloads::storedStackIsListedOnce_data()
{
    QTest::addColumn<QByteArray>("localJobs");
    QTest::addColumn<QStringList>("stackFiles"); // in the stacks folder at the start
    QTest::addColumn<QStringList>("deleted"); // stack files deleted once the window is up
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("fetched");
    QTest::addColumn<QByteArray>("jobsAfter");
    QTest::addColumn<QStringList>("shown");

    const QString s0 = serverRows.at(0);
    const QString s1 = serverRows.at(1);
    QTest::newRow("stored, but left out by a run killed before it wrote the jobs file")
        << QByteArray("*J0\nR1 1 1\n;") << QStringList { "R1 1 1", s0 } << QStringList()
        << QList<int> { 0, 1 } << QStringList { s1 }
        << QByteArray("*J0\nR1 1 1\n*J1 case\n" + s0.toLatin1() + "\n" + s1.toLatin1() + "\n;")
        << QStringList { "J0", "  R1 1 1", "J1 case", "  " + s0, "  " + s1 };
    QTest::newRow("stored and listed under another job: it stays there")
        << QByteArray("*J0\n" + s0.toLatin1() + "\n;") << QStringList { s0 } << QStringList()
        << QList<int> { 0, 1 } << QStringList { s1 }
        << QByteArray("*J0\n" + s0.toLatin1() + "\n*J1 case\n" + s1.toLatin1() + "\n;")
        << QStringList { "J0", "  " + s0, "J1 case", "  " + s1 };
    QTest::newRow("deleted, then downloaded again for its job")
        << QByteArray("*J1 case\n" + s0.toLatin1() + "\n;") << QStringList { s0 }
        << QStringList { s0 } << QList<int> { 0 } << QStringList { s0 }
        << QByteArray("*J1 case\n" + s0.toLatin1() + "\n;") << QStringList { "J1 case", "  " + s0 };
    QTest::newRow("deleted, then downloaded again for another job")
        << QByteArray("*J0\n" + s0.toLatin1() + "\n*J2\nR1 1 1\n;") << QStringList { s0, "R1 1 1" }
        << QStringList { s0 } << QList<int> { 0 } << QStringList { s0 }
        << QByteArray("*J1 case\n" + s0.toLatin1() + "\n*J2\nR1 1 1\n;")
        << QStringList { "J1 case", "  " + s0, "J2", "  R1 1 1" };
}

// A stack whose file is in the stacks folder shows once, under one job, in the
// list and in the local jobs file, and a later start shows it too. A stack
// found stored is recorded, not fetched again; the temporary file of a write
// that was killed is no jobs file.
void TestDownloads::storedStackIsListedOnce()
{
    QFETCH(QByteArray, localJobs);
    QFETCH(QStringList, stackFiles);
    QFETCH(QStringList, deleted);
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, fetched);
    QFETCH(QByteArray, jobsAfter);
    QFETCH(QStringList, shown);

    QVERIFY(start(localJobs, stackFiles));
    const QString leftOver = localJobsPath() + QStringLiteral(".Xk3b9Q");
    const QByteArray killedWrite("*LEFT\nR9 9 9\n;");
    QVERIFY(TestFiles::writeFile(leftOver, killedWrite));
    for (const QString &stack : deleted)
        QVERIFY(QFile::remove(stacksFolder() + QLatin1Char('/') + stack));
    select(rows);
    m_win->dloadselectedButton->click();
    WAIT_FOR_RUN_END();

    QStringList requests;
    for (const QString &stack : fetched)
        requests << pathRequest(stack) << fileRequest(stack);
    QCOMPARE(m_service.requestLines(), requests);
    QCOMPARE(TestFiles::readFile(localJobsPath()), jobsAfter);
    QCOMPARE(MainWindowTest::localListLines(*m_win), shown);
    for (const QString &stack : stackFiles) {
        if (!deleted.contains(stack))
            QCOMPARE(TestFiles::readFile(stacksFolder() + QLatin1Char('/') + stack),
                QByteArray("here before"));
    }
    QCOMPARE(unlistedStacks(stacksFolder(), localJobsPath(), *m_win), QStringList());
    m_win.reset();
    DownloadWin again;
    QCOMPARE(MainWindowTest::localListLines(again), shown);
    QCOMPARE(TestFiles::readFile(leftOver), killedWrite);
    QVERIFY(QFile::remove(leftOver));
}

// Window B starts before window A downloads, on the same home; B's list is
// outdated when it downloads in turn. Neither loses what the other stored.
void TestDownloads::twoWindowsOnOneHomeDownloadInTurn()
{
    QVERIFY(start("*J0\nR1 1 1\n;", { "R1 1 1" }));
    DownloadWin b;
    QVERIFY(setUp(b));
    b.joblistView->setCurrentItem(
        b.joblistView->findItems(QStringLiteral("J2"), Qt::MatchExactly).value(0));

    select({ 0 });
    m_win->dloadselectedButton->click();
    WAIT_FOR_RUN_END();
    b.serverstackBox->item(1)->setSelected(true);
    b.dloadselectedButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(b.statusLabel->text(), QStringLiteral("Job done."), 30000);

    const QByteArray s0 = serverRows.at(0).toLatin1();
    const QByteArray s1 = serverRows.at(1).toLatin1();
    QCOMPARE(TestFiles::readFile(localJobsPath()),
        "*J0\nR1 1 1\n*J1 case\n" + s0 + "\n*J2\n" + s1 + "\n;");
    QCOMPARE(MainWindowTest::localListLines(b),
        QStringList({ "J0", "  R1 1 1", "J1 case", "  " + s0, "J2", "  " + s1 }));
    QCOMPARE(unlistedStacks(stacksFolder(), localJobsPath(), b), QStringList());

    // A, outdated in turn, downloads once more.
    select({ 2 });
    m_win->dloadselectedButton->click();
    WAIT_FOR_RUN_END();
    QCOMPARE(TestFiles::readFile(localJobsPath()),
        "*J0\nR1 1 1\n*J1 case\n" + s0 + "\n" + serverRows.at(2).toLatin1() + "\n*J2\n" + s1
            + "\n;");
    QCOMPARE(unlistedStacks(stacksFolder(), localJobsPath(), *m_win), QStringList());
}

void TestDownloads::runThatStoredLessSaysSo_data()
{
    QTest::addColumn<QString>("refusedLine"); // put above the server's rows when not empty
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("fitting"); // how many of the smallest stacks the disk takes; -1: all
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("stored");

    const QString tooLong = QStringLiteral("R7 1000 ") + QString(92, QLatin1Char('x'));
    QTest::newRow("every stack stored")
        << QString() << QList<int> { 0, 1, 2, 3 } << -1 << "Job done." << serverRows.mid(0, 4);
    QTest::newRow("the larger stacks do not fit on the stacks disk")
        << QString() << QList<int> { 0, 1, 2, 3 } << 2
        << "Job incomplete: 2 of 4 stacks not stored. R7 1500 2000 was not stored: File too large."
        << serverRows.mid(0, 2);
    QTest::newRow("a name too long for the jobs file, refused at queueing")
        << tooLong << QList<int> { 0, 1 } << -1 << refusedText(tooLong, 2)
        << QStringList { serverRows.at(0) };
    QTest::newRow("only a refused name: no run")
        << tooLong << QList<int> { 0 } << -1 << refusedText(tooLong, 1) << QStringList();
}

// "Job done." only for a run that stored every stack it was asked for.
void TestDownloads::runThatStoredLessSaysSo()
{
    QFETCH(QString, refusedLine);
    QFETCH(QList<int>, rows);
    QFETCH(int, fitting);
    QFETCH(QString, status);
    QFETCH(QStringList, stored);

    QVERIFY(start());
    if (!refusedLine.isEmpty()) {
        m_win->serverstackBox->insertItem(0, refusedLine);
        QTest::ignoreMessage(QtWarningMsg,
            qPrintable(QStringLiteral("Stack refused, its name is no file name in the stacks "
                                      "folder: \"")
                + refusedLine + QStringLiteral("\"")));
    }
    std::unique_ptr<FileSizeLimit> diskFull;
    if (fitting >= 0) {
        const int fits = int(served(serverRows.at(fitting - 1)).size());
        const int misses = int(served(serverRows.at(fitting)).size());
        QVERIFY(fits < misses);
        diskFull = std::make_unique<FileSizeLimit>(rlim_t(fits + misses) / 2);
    }
    select(rows);
    m_win->dloadselectedButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_win->statusLabel->text(), status, 30000);
    QVERIFY(QTest::qWaitFor([this] { return MainWindowTest::poolIsIdle(*m_win); }));
    diskFull.reset();

    QVERIFY(m_win->downloadQueue.isEmpty());
    QCOMPARE(m_win->downloadStatus->text(), QStringLiteral("0 stacks remaining..."));
    QCOMPARE(filesUnder(stacksFolder()), stored);
    QCOMPARE(unlistedStacks(stacksFolder(), localJobsPath(), *m_win), QStringList());
    QStringList shown;
    if (!stored.isEmpty())
        shown << QStringLiteral("J1 case");
    for (const QString &stack : stored)
        shown << QStringLiteral("  ") + stack;
    QCOMPARE(MainWindowTest::localListLines(*m_win), shown);
    // The next run starts afresh.
    select({ int(m_win->serverstackBox->count()) - 1 });
    m_win->dloadselectedButton->click();
    WAIT_FOR_RUN_END();
}

// "Download All" on a long server list: every row selected, the stacks not
// yet here queued in list order, those here recorded under the job.
void TestDownloads::downloadAllQueuesALongListInOrder()
{
    QVERIFY(start());
    QStringList rows;
    for (int k = 0; k < 3000; ++k)
        rows << QStringLiteral("Q%1 1 1").arg(k);
    m_win->serverstackBox->clear();
    m_win->serverstackBox->addItems(rows);
    QVector<QString> queued;
    for (int k = int(rows.size()) - 1; k >= 0; --k) {
        if (k % 7 == 0)
            QVERIFY(TestFiles::writeFile(stacksFolder() + QLatin1Char('/') + rows.at(k), "here"));
        else
            queued << rows.at(k);
    }

    m_win->dloadallButton->click();
    QCOMPARE(m_win->serverstackBox->selectedItems().size(), rows.size());
    QCOMPARE(m_win->downloadQueue, queued);
    QCOMPARE(m_win->statusLabel->text(), QStringLiteral("Downloading stack: Q1 1 1"));
    QCOMPARE(unlistedStacks(stacksFolder(), localJobsPath(), *m_win), QStringList());
    m_win->canceltransButton->click();
}

QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
