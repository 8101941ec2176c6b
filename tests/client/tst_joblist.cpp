// The job list of the main window against the stand-in service on loopback
// and the private MariaDB server: connecting in job and library mode, the
// filter boxes and their warnings, the sort boxes, failed requests and
// replies of every shape.

#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "privatemariadb.h"
#include "slidelookups.h"
#include "standinservice.h"
#include "tcprelay.h"
#include "testhome.h"
#include "veloriahrp.h"
#include "veloriapreview.h"
#include "veloriawin.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QSignalBlocker>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Rows = QList<QStringList>;

const QString errorRowText = QStringLiteral("Error: RXT connection");
const QString password = QStringLiteral("jl-list-password");
// Lines of the job lists "jl-ten" and "jl-many".
constexpr int tenLines = 10;
constexpr int manyLines = 300;

// A job list whose line k names slide "jl-<prefix><k>", job "<prefix><k>"
// and key "k<k>".
QByteArray generatedList(const QString &prefix, int lines)
{
    QByteArray list;
    for (int k = 0; k < lines; ++k)
        list += QStringLiteral("jl-%1%2 %1%2 x Mar 7 10:00 2005 k%2\n")
                    .arg(prefix)
                    .arg(k)
                    .toLatin1();
    return list;
}

// The slide data of line k of "jl-many"; every seventh slide has no row.
QStringList manySlideData(int k)
{
    if (k % 7 == 0)
        return { "", "", "" };
    return { QStringLiteral("strain-%1").arg(k), k % 2 ? QStringLiteral("F") : QStringLiteral("M"),
        QString::number(k) };
}

// Eight texts: the first given, the rest empty.
QStringList onlyFirst(const QString &text)
{
    QStringList texts(8);
    texts[0] = text;
    return texts;
}

// "Show Only My Jobs" or "Show Only This Strain", with its name field and
// what the box stands for.
struct FilterBox {
    QCheckBox *box;
    QLineEdit *field;
    QString mode;
    QString title;
    QString caption;
    QString warning;

    static FilterBox of(const VeloriaWin &w, bool myJobs)
    {
        if (myJobs)
            return { w.findChild<QCheckBox *>(QStringLiteral("listallCheck")),
                w.findChild<QLineEdit *>(QStringLiteral("loginEdit")), QStringLiteral("1"),
                QStringLiteral("Job"), QStringLiteral("Null User name"),
                QStringLiteral("Please enter your user name that is used in Tervo.") };
        return { w.findChild<QCheckBox *>(QStringLiteral("liststrainCheck")),
            w.findChild<QLineEdit *>(QStringLiteral("strainEdit")), QStringLiteral("2"),
            QStringLiteral("Case"), QStringLiteral("Null Strain name"),
            QStringLiteral("Please enter the strain name you want to select.") };
    }
};

// Answers every modal dialog with "OK" while it lives and keeps what each
// one showed, so a warning shown twice in a row is seen twice.
class WarningAnswers {
public:
    WarningAnswers() { arm(); }

    QList<SeenDialog> seen;

private:
    void arm()
    {
        const size_t k = m_answerers.size();
        m_answerers.emplace_back();
        m_answerers[k] = std::make_unique<ModalAnswerer>([this, k](QWidget *dialog) {
            seen.append(m_answerers[k]->seen());
            arm();
            ModalAnswerer::pressButton(dialog, QStringLiteral("OK"));
        });
    }

    std::vector<std::unique_ptr<ModalAnswerer>> m_answerers;
};

// Beats every 5 ms on the thread that makes it and keeps the longest pause
// between two beats: how long that thread was held at a stretch.
class Heartbeat {
public:
    Heartbeat()
    {
        m_sinceLast.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
            [this] { m_longest = qMax(m_longest, m_sinceLast.restart()); });
        m_timer.start(5);
    }

    qint64 longestPauseMs() const { return qMax(m_longest, m_sinceLast.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

} // namespace

class TestJobList : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void connectListsRowsWithSlideData_data();
    void connectListsRowsWithSlideData();
    void connectResetsBoxesAndPointsPreviews_data();
    void connectResetsBoxesAndPointsPreviews();
    void failedRequestKeepsPlaceholder_data();
    void failedRequestKeepsPlaceholder();
    void unreachableDatabaseAddsErrorRows();
    void slideLookupsHoldTheWindowForOneBound_data();
    void slideLookupsHoldTheWindowForOneBound();
    void silentServerEndsInFailureText();

    void filterBoxSendsItsRequest_data();
    void filterBoxSendsItsRequest();
    void refusedNameWarnsAndSendsNothing_data();
    void refusedNameWarnsAndSendsNothing();

    void sortBoxesExcludeEachOtherAndStay();
    void eachReplyWidensStrainAndDate();
    void columnsFitTitlesAndEntries();
    void oddRepliesGiveRowsOfWhatIsThere_data();
    void oddRepliesGiveRowsOfWhatIsThere();

private:
    bool useDatabase();
    bool replied(int timeoutMs = 5000);
    qint64 heldByManyRows();
    Rows rows(bool withErrorRows = false) const;
    QStringList names() const;
    FilterBox prepareFilter();

    QTemporaryDir m_home;
    StandinService m_service;
    std::unique_ptr<PrivateMariaDb> m_db;
    std::unique_ptr<VeloriaWin> m_win;
};

void TestJobList::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_service.isRunning());
    // Case letters sort apart under the locale's collation, not by code point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    TestHome::useHome(m_home.path());
    TestHome::useSettingsFolder(m_home.filePath(QStringLiteral("config")));
    qputenv("ZELVA_LIST_PASSWORD", password.toLatin1());
    QVERIFY(TestHome::storeLocation(m_home.path(), m_home.path()));
    QVERIFY(TestHome::setDefaultHost(m_service.host()));

    QVERIFY(m_service.put(QStringLiteral("version.txt"), "Zelva 3-D 1.7"));
    QVERIFY(m_service.put(QStringLiteral("password.txt"), password.toLatin1() + "\n"));
    QVERIFY(m_service.put(QStringLiteral("jobs.txt"),
        "jl-R1 JOB-ABCDEFGHIJ x Sep 7 10:00 2005 k1\n"
        "jl-R2 J2 x Mar 12 9:30 2006 k2\n"));
    QVERIFY(m_service.put(QStringLiteral("cases.txt"),
        "jl-C2 x Jan 1 8:00 2004 k3\n"
        "jl-CASE-WITH-A-LONG-NAME x Sep 7 10:00 2005 k4\n"));
    QVERIFY(m_service.put(
        QStringLiteral("users/%20jl-user%20.txt"), "jl-R9 MINE x Mar 7 10:00 2005 k\n"));
    QVERIFY(
        m_service.put(QStringLiteral("strains/C57BL%2F6J.txt"), "jl-C9 x Mar 7 10:00 2005 k\n"));
    QVERIFY(m_service.put(QStringLiteral("users/jl-ten.txt"), generatedList("T", tenLines)));
    QVERIFY(m_service.put(QStringLiteral("users/jl-many.txt"), generatedList("M", manyLines)));
    QVERIFY(m_service.put(QStringLiteral("strains/jl-sort.txt"),
        "jl-b x Mar 7 10:00 2005 10\n"
        "jl-C x Mar 8 10:00 2005 9\n"
        "jl-a x Mar 9 10:00 2005 100\n"));

    m_db = std::make_unique<PrivateMariaDb>();
    if (m_db->isAvailable()) {
        QVERIFY(m_db->removeSlides(QStringLiteral("jl-%")));
        QVERIFY(m_db->addSlide(QStringLiteral("jl-R1"), QStringLiteral("C57BL/6J-with-a-suffix"),
            QStringLiteral("M"), 56));
        QVERIFY(m_db->addSlide(QStringLiteral("jl-CASE-WITH-A-LONG-NAME"), QStringLiteral("DBA/2J"),
            QStringLiteral("F"), 63));
        for (int k = 0; k < manyLines; ++k) {
            const QStringList data = manySlideData(k);
            if (!data.at(0).isEmpty())
                QVERIFY(m_db->addSlide(
                    QStringLiteral("jl-M%1").arg(k), data.at(0), data.at(1), data.at(2).toInt()));
        }
    }
}

void TestJobList::init()
{
    // Tests that need no slide data get error rows, which rows() leaves out.
    m_db->pointAtDeadSocket();
    m_service.clearRules();
    m_win = std::make_unique<VeloriaWin>(nullptr, nullptr, Qt::Window);
    m_win->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
    // Whatever the window sends on its own at start-up is over first.
    QTRY_VERIFY(MainWindowTest::poolIsIdle(*m_win));
    m_win->serverEdit->setText(m_service.host());
    m_service.clearLog();
}

void TestJobList::cleanup()
{
    m_win.reset();
}

void TestJobList::cleanupTestCase()
{
    if (m_db->isAvailable())
        QVERIFY(m_db->removeSlides(QStringLiteral("jl-%")));
    m_db.reset();
}

bool TestJobList::useDatabase()
{
    if (!m_db->isAvailable())
        return false;
    m_db->pointAtSocket();
    return true;
}

// Every job list reply, filtered or not, ends in a "Connected to" status.
bool TestJobList::replied(int timeoutMs)
{
    return QTest::qWaitFor(
        [this] { return m_win->statusLabel->text().startsWith(QStringLiteral("Connected to ")); },
        timeoutMs);
}

// Sends the filtered request for the user in the login field ("jl-many") and
// returns the longest the window's thread was held until the reply was
// handled; -1 when no reply came.
qint64 TestJobList::heldByManyRows()
{
    {
        const QSignalBlocker quiet(m_win->listallCheck);
        m_win->listallCheck->setChecked(false);
    }
    m_win->statusLabel->clear();
    Heartbeat heartbeat;
    m_win->listallCheck->setChecked(true);
    if (!replied(30000))
        return -1;
    return heartbeat.longestPauseMs();
}

// The eight texts of each row, in list order.
Rows TestJobList::rows(bool withErrorRows) const
{
    Rows all;
    for (int i = 0; i < m_win->joblistView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_win->joblistView->topLevelItem(i);
        if (!withErrorRows && item->text(0) == errorRowText)
            continue;
        QStringList texts;
        for (int column = 0; column < 8; ++column)
            texts << item->text(column);
        all << texts;
    }
    return all;
}

QStringList TestJobList::names() const
{
    QStringList first;
    for (const QStringList &row : rows())
        first << row.at(0);
    return first;
}

// The filter box of the data row ("myJobs"), its field holding "name" and
// the box set quietly to "wasOn", over a list of one earlier row in a mode
// neither box sets.
FilterBox TestJobList::prepareFilter()
{
    QFETCH(bool, myJobs);
    QFETCH(QString, name);
    QFETCH(bool, wasOn);
    const FilterBox filter = FilterBox::of(*m_win, myJobs);
    filter.field->setText(name);
    {
        const QSignalBlocker quiet(filter.box);
        filter.box->setChecked(wasOn);
    }
    m_win->listMode = QStringLiteral("earlier");
    new QTreeWidgetItem(m_win->joblistView, QStringList { QStringLiteral("earlier row") });
    return filter;
}

void TestJobList::connectListsRowsWithSlideData_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<QString>("connected");
    QTest::addColumn<Rows>("listed");

    QTest::newRow("Connect to Jobs")
        << "connectButton"
        << "/cgi-bin/tallex?f=ja&c=1"
        << "1"
        << "Job"
        << "Connecting to %1..."
        << "Connected to %1"
        << Rows { { "J2", "", "", "", "03.12.06", "9:30", "k2", "" },
               { "JOB-ABCDEF", "C57BL/6J-wit", "M", "56", "09.07.05", "10:00", "k1", "" } };
    QTest::newRow("Connect to Library")
        << "libraryButton"
        << "/cgi-bin/tallex?f=ja&c=2"
        << "2"
        << "Case"
        << "Connecting to %1 image library..."
        << "Connected to %1 image library."
        << Rows { { "jl-C2", "", "", "", "01.01.04", "8:00", "k3", "" },
               { "jl-CASE-WITH-A-LONG-NAME", "DBA/2J", "F", "63", "09.07.05", "10:00", "k4", "" } };
}

void TestJobList::connectListsRowsWithSlideData()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    ZELVA_REQUIRE_MARIADB(*m_db);
    QVERIFY(useDatabase());
    const QString host = m_service.host();
    m_win->serverstackBox->addItem(QStringLiteral("jl-R0 1 2"));
    new QTreeWidgetItem(m_win->joblistView, QStringList { QStringLiteral("old row") });

    QTest::mouseClick(m_win->findChild<QToolButton *>(button), Qt::LeftButton);

    QCOMPARE(rows(true), Rows { onlyFirst(QStringLiteral("Connecting...")) });
    QCOMPARE(m_win->serverstackBox->count(), 0);
    QTEST(m_win->listMode, "mode");
    QCOMPARE(m_win->joblistView->headerItem()->text(0), title);
    QCOMPARE(m_win->namecheck->text(), title);
    QFETCH(QString, waiting);
    QCOMPARE(m_win->statusLabel->text(), waiting.arg(host));

    QVERIFY(replied());
    QFETCH(QString, connected);
    QCOMPARE(m_win->statusLabel->text(), connected.arg(host));
    QTEST(rows(true), "listed");
    QFETCH(QString, target);
    QCOMPARE(m_service.requestTargets(), QStringList { target });
}

void TestJobList::connectResetsBoxesAndPointsPreviews_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("locationAfter");

    QTest::newRow("Connect to Jobs turns the stack location off") << "connectButton" << false;
    QTest::newRow("Connect to Library leaves it") << "libraryButton" << true;
}

void TestJobList::connectResetsBoxesAndPointsPreviews()
{
    QFETCH(QString, button);
    QFETCH(bool, locationAfter);
    {
        // Only the states matter here, not what the boxes' own handlers do.
        const QSignalBlocker quiet(m_win->distriCheck);
        m_win->distriCheck->setEnabled(true);
        m_win->distriCheck->setChecked(true);
    }
    m_win->timecheck->click();
    QVERIFY(m_win->timecheck->isChecked());
    const QString elsewhere = QStringLiteral("http://elsewhere.invalid/");
    m_win->hiresPreview->setHost(elsewhere);
    m_win->preview->setHost(elsewhere);

    QTest::mouseClick(m_win->findChild<QToolButton *>(button), Qt::LeftButton);

    QVERIFY(!m_win->namecheck->isChecked());
    QVERIFY(!m_win->timecheck->isChecked());
    QCOMPARE(m_win->distriCheck->isEnabled(), locationAfter);
    QCOMPARE(m_win->distriCheck->isChecked(), locationAfter);
    // Both previews fetch from the server connected to.
    const QUrl base(m_service.url(QStringLiteral("/")));
    QCOMPARE(m_win->preview->jpeg.http->url, base);
    QCOMPARE(m_win->hiresPreview->jpeg.http->url, base);
    QCOMPARE(m_win->hiresPreview->newFidHttp.url, base);
    QVERIFY(replied());
}

void TestJobList::failedRequestKeepsPlaceholder_data()
{
    QTest::addColumn<bool>("cut");

    QTest::newRow("error status") << false;
    QTest::newRow("body cut short") << true;
}

void TestJobList::failedRequestKeepsPlaceholder()
{
    QFETCH(bool, cut);
    if (cut)
        m_service.cutAfter(QStringLiteral("/cgi-bin/tallex"), 5);
    else
        m_service.failWithStatus(QStringLiteral("/cgi-bin/tallex"), 500);

    m_win->libraryButton->click();
    QTRY_COMPARE(m_win->statusLabel->text(),
        QStringLiteral("Connection to %1 failed!").arg(m_service.host()));

    QCOMPARE(rows(true), Rows { onlyFirst(QStringLiteral("Connecting...")) });
    QCOMPARE(m_win->listMode, QStringLiteral("2"));
    QCOMPARE(m_service.requestTargets(), QStringList { "/cgi-bin/tallex?f=ja&c=2" });
}

void TestJobList::unreachableDatabaseAddsErrorRows()
{
    m_win->connectButton->click();
    QVERIFY(replied());

    // One error row per line, beside the line's own row without slide data.
    const Rows all = rows(true);
    QCOMPARE(all.count(onlyFirst(errorRowText)), 2);
    QCOMPARE(all.size(), 4);
    QCOMPARE(rows(),
        Rows({ { "J2", "", "", "", "03.12.06", "9:30", "k2", "" },
            { "JOB-ABCDEF", "", "", "", "09.07.05", "10:00", "k1", "" } }));
}

void TestJobList::slideLookupsHoldTheWindowForOneBound_data()
{
    QTest::addColumn<QString>("database"); // what stands behind the slide-database settings
    QTest::addColumn<int>("delayMs"); // the relay's delay of every piece of data, either way
    QTest::addColumn<int>("boundSeconds"); // database/connectTimeout
    QTest::addColumn<bool>("answered"); // every row shows its slide data, or none does
    QTest::addColumn<QStringList>("reasons"); // how the one console line may start; none: no line
    QTest::addColumn<int>("connections"); // connections the look-ups made; -1: not counted

    const QString openFailure
        = QStringLiteral("Failed to open RXT database: QMYSQL: Unable to connect");
    const QString late = QStringLiteral("The slide database did not answer within 2 s; ");
    QTest::newRow("working database") << "relay" << 0 << 5 << true << QStringList() << 1;
    QTest::newRow("slow answers in time") << "relay" << 20 << 5 << true << QStringList() << 1;
    // Each of the login's round trips takes 1.6 s: no single wait of the
    // driver runs out, the whole does.
    QTest::newRow("slow answers past the bound")
        << "relay" << 800 << 2 << false << QStringList { late } << 1;
    // Logs in, but the table is locked: the query waits.
    QTest::newRow("locked table") << "locked" << 0 << 2 << false << QStringList { late } << 1;
    // Logs in, then the network fails as the statement goes out.
    QTest::newRow("breaking off") << "breaking" << 0 << 2 << false
                                  << QStringList { "Lost the slide database: " } << 1;
    // Refused at once: not tried again for the other rows.
    QTest::newRow("refusing") << "refusing" << 0 << 2 << false << QStringList { openFailure } << -1;
    // Takes the connection and never says a word.
    QTest::newRow("silent") << "silent" << 0 << 2 << false << QStringList { openFailure, late }
                            << 1;
}

// A reply of 300 rows: whatever the database does, the window's thread is
// held about one connect bound at most (the longest pause of a heartbeat on
// it), on one connection, with one console line at most; every row the
// database answered shows its slide data, and every other row has its error
// row just before it.
void TestJobList::slideLookupsHoldTheWindowForOneBound()
{
    QFETCH(QString, database);
    QFETCH(int, delayMs);
    QFETCH(int, boundSeconds);
    QFETCH(bool, answered);
    QFETCH(QStringList, reasons);
    QFETCH(int, connections);
    m_win->loginEdit->setText(QStringLiteral("jl-many"));
    // The reply's own work: the same rows while the database refuses at
    // once, as init() leaves it.
    const qint64 rowsOnlyMs = heldByManyRows();
    QVERIFY(rowsOnlyMs >= 0);
    QTcpServer listener;
    std::unique_ptr<TcpRelay> relay;
    std::unique_ptr<SlideTableLock> lock;
    if (database == QLatin1String("silent") || database == QLatin1String("refusing")) {
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        m_db->pointAtHost(QStringLiteral("127.0.0.1"), listener.serverPort());
        if (database == QLatin1String("refusing"))
            listener.close();
    } else {
        ZELVA_REQUIRE_MARIADB(*m_db);
        TcpRelay::Faults faults;
        faults.delayMs = delayMs;
        // The login takes a few hundred bytes, the statement for 300 slides
        // several thousand.
        if (database == QLatin1String("breaking"))
            faults.cutAfterClientBytes = 2000;
        relay = std::make_unique<TcpRelay>(m_db->port(), faults);
        QVERIFY(relay->isListening());
        m_db->pointAtHost(QStringLiteral("127.0.0.1"), relay->port());
        if (database == QLatin1String("locked")) {
            lock = m_db->lockSlideTable();
            QVERIFY(lock);
        }
    }
    // Reads and writes far beyond the connect bound must not stretch it.
    const QList<std::pair<QString, int>> bounds { { "database/connectTimeout", boundSeconds },
        { "database/readTimeout", 30 }, { "database/writeTimeout", 30 } };
    for (const auto &[key, seconds] : bounds)
        QVERIFY(TestHome::setSetting(key, seconds));

    ConsoleCapture console;
    const qint64 held = heldByManyRows();
    const bool done = held >= 0;
    lock.reset();
    for (const auto &[key, seconds] : bounds)
        QVERIFY(TestHome::setSetting(key, QVariant()));
    QVERIFY(done);
    // Beyond the reply's own work, the bound and a second for a busy
    // machine; a bound per row would be minutes.
    QVERIFY2(held < rowsOnlyMs + boundSeconds * 1000 + 1000,
        qPrintable(
            QStringLiteral("%1 ms, %2 ms of them the reply's own work").arg(held).arg(rowsOnlyMs)));

    // The view may sort, so the rows are compared in an order of their own.
    const Rows all = rows(true);
    QCOMPARE(all.count(onlyFirst(errorRowText)), answered ? 0 : manyLines);
    QCOMPARE(all.size(), answered ? manyLines : 2 * manyLines);
    Rows own = rows();
    std::sort(own.begin(), own.end());
    Rows expected;
    for (int k = 0; k < manyLines; ++k)
        expected << QStringList { QStringLiteral("M%1").arg(k) }
                + (answered ? manySlideData(k) : QStringList(3))
                + QStringList { "03.07.05", "10:00", QStringLiteral("k%1").arg(k), "" };
    std::sort(expected.begin(), expected.end());
    QCOMPARE(own, expected);

    const QStringList written = console.program();
    QCOMPARE(written.size(), reasons.isEmpty() ? 0 : 1);
    if (!reasons.isEmpty()) {
        QVERIFY2(
            std::any_of(reasons.cbegin(), reasons.cend(),
                [&written](const QString &start) { return written.first().startsWith(start); }),
            qPrintable(written.first()));
        QVERIFY2(written.first().endsWith(
                     QStringLiteral("%1 of %1 slides were not looked up.").arg(manyLines)),
            qPrintable(written.first()));
    }
    if (!m_db->password().isEmpty())
        QVERIFY(!console.anyContains(m_db->password()));
    if (relay) {
        QCOMPARE(relay->connections(), connections);
    } else if (connections >= 0) {
        // The connections the look-ups made wait in the listener's queue.
        QTRY_VERIFY(listener.hasPendingConnections());
        int made = 0;
        while (listener.hasPendingConnections()) {
            delete listener.nextPendingConnection();
            ++made;
            QCoreApplication::processEvents();
        }
        QCOMPARE(made, connections);
    }
    // Nothing of the look-ups stays registered once they have ended.
    SlideLookups::waitForLingering();
    for (const QString &name : QSqlDatabase::connectionNames())
        QVERIFY2(!name.startsWith(QLatin1String("zelva-slide-lookups")), qPrintable(name));
}

// A server that takes the request and never answers: after the inactivity
// bound the user reads the failure, and the placeholder row stays.
void TestJobList::silentServerEndsInFailureText()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    QVERIFY(TestHome::setSetting(QStringLiteral("network/inactivityTimeout"), 1));
    m_win->serverEdit->setText(host);

    m_win->connectButton->click();
    QCOMPARE(m_win->statusLabel->text(), QStringLiteral("Connecting to %1...").arg(host));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_win->statusLabel->text(), QStringLiteral("Connection to %1 failed!").arg(host), 10000);
    QVERIFY(TestHome::setSetting(QStringLiteral("network/inactivityTimeout"), QVariant()));
    QCOMPARE(rows(true), Rows { onlyFirst(QStringLiteral("Connecting...")) });
    QCOMPARE(m_win->connected, 0);
}

void TestJobList::filterBoxSendsItsRequest_data()
{
    QTest::addColumn<bool>("myJobs");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wasOn");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("listed");

    // The name goes out as typed, blanks and slashes included.
    QTest::newRow("My Jobs on") << true << " jl-user " << false
                                << "/cgi-bin/tallex?l=%20jl-user%20&p=" + password + "&f=ju&c=1"
                                << QStringList { "MINE" };
    QTest::newRow("My Jobs off") << true << "jl-user" << true << "/cgi-bin/tallex?f=ja&c=1"
                                 << QStringList { "J2", "JOB-ABCDEF" };
    QTest::newRow("This Strain on")
        << false << "C57BL/6J" << false << "/cgi-bin/tallex?l=C57BL/6J&p=" + password + "&f=ju&c=2"
        << QStringList { "jl-C9" };
    QTest::newRow("This Strain off") << false << "C57BL/6J" << true << "/cgi-bin/tallex?f=ja&c=2"
                                     << QStringList { "jl-C2", "jl-CASE-WITH-A-LONG-NAME" };
}

void TestJobList::filterBoxSendsItsRequest()
{
    QFETCH(bool, wasOn);
    const FilterBox filter = prepareFilter();
    m_win->statusLabel->setText(QStringLiteral("status before"));

    filter.box->click();

    // The old rows and the status wait for the reply.
    QCOMPARE(names(), QStringList { "earlier row" });
    QCOMPARE(m_win->statusLabel->text(), QStringLiteral("status before"));
    QCOMPARE(m_win->listMode, filter.mode);
    QCOMPARE(m_win->joblistView->headerItem()->text(0), filter.title);
    QCOMPARE(m_win->namecheck->text(), filter.title);
    QCOMPARE(filter.box->isChecked(), !wasOn);

    QVERIFY(replied());
    QTEST(names(), "listed");
    QFETCH(QString, target);
    QCOMPARE(m_service.requestTargets(), QStringList { target });
}

void TestJobList::refusedNameWarnsAndSendsNothing_data()
{
    QTest::addColumn<bool>("myJobs");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wasOn");
    QTest::addColumn<int>("warnings");

    // Turning a box on runs its handler again when the box is turned back off.
    QTest::newRow("My Jobs on, field holds its placeholder") << true << "Enter user" << false << 2;
    QTest::newRow("My Jobs on, placeholder among blanks")
        << true << "  Enter   user " << false << 2;
    QTest::newRow("My Jobs on, blanks only") << true << "   " << false << 2;
    QTest::newRow("My Jobs off, field holds its placeholder") << true << "Enter user" << true << 1;
    QTest::newRow("This Strain on, empty field") << false << "" << false << 2;
    QTest::newRow("This Strain on, field holds its placeholder")
        << false << "Enter strain" << false << 2;
    QTest::newRow("This Strain off, empty field") << false << "" << true << 1;
}

void TestJobList::refusedNameWarnsAndSendsNothing()
{
    QFETCH(int, warnings);
    // Rows of the other mode stay, whatever the title says now.
    const FilterBox filter = prepareFilter();
    const qsizetype channels = m_win->connections.size();

    WarningAnswers answers;
    filter.box->click();

    QCOMPARE(answers.seen.size(), warnings);
    for (const SeenDialog &seen : std::as_const(answers.seen)) {
        QCOMPARE(seen.className, QStringLiteral("QMessageBox"));
        QCOMPARE(seen.caption, filter.caption);
        QCOMPARE(seen.text, filter.warning);
        QCOMPARE(seen.buttons, QStringList { "OK" });
    }
    QVERIFY(!filter.box->isChecked());
    QCOMPARE(m_win->listMode, filter.mode);
    QCOMPARE(m_win->joblistView->headerItem()->text(0), filter.title);
    QCOMPARE(m_win->namecheck->text(), filter.title);
    QCOMPARE(names(), QStringList { "earlier row" });
    // A request would have taken a channel and made it busy at once.
    QCOMPARE(m_win->connections.size(), channels);
    QVERIFY(MainWindowTest::poolIsIdle(*m_win));
    QCOMPARE(m_service.requestTargets(), QStringList());
}

void TestJobList::sortBoxesExcludeEachOtherAndStay()
{
    // Error rows would take part in the sort: the database must answer.
    ZELVA_REQUIRE_MARIADB(*m_db);
    QVERIFY(useDatabase());
    m_win->strainEdit->setText(QStringLiteral("jl-sort"));
    m_win->liststrainCheck->click();
    QVERIFY(replied());

    m_win->namecheck->click();
    QVERIFY(!m_win->timecheck->isChecked());
    // By the locale's collation: a code-point order would put "jl-C" first.
    QCOMPARE(names(), QStringList({ "jl-a", "jl-b", "jl-C" }));

    m_win->timecheck->click();
    QVERIFY(!m_win->namecheck->isChecked());
    // The hidden key, descending as text: "9" before "100" before "10".
    QCOMPARE(names(), QStringList({ "jl-C", "jl-a", "jl-b" }));
    QCOMPARE(m_win->joblistView->topLevelItem(0)->text(6), QStringLiteral("9"));
    for (int column = 0; column < 6; ++column)
        QVERIFY(!m_win->joblistView->isColumnHidden(column));

    // Turning the box off keeps the order, and so does the next connect.
    m_win->timecheck->click();
    QCOMPARE(names(), QStringList({ "jl-C", "jl-a", "jl-b" }));
    m_win->timecheck->click();
    m_win->libraryButton->click();
    QVERIFY(!m_win->timecheck->isChecked());
    QVERIFY(replied());
    QCOMPARE(names(), QStringList({ "jl-CASE-WITH-A-LONG-NAME", "jl-C2" }));

    m_win->namecheck->click();
    QVERIFY(!m_win->timecheck->isChecked());
    QCOMPARE(names(), QStringList({ "jl-C2", "jl-CASE-WITH-A-LONG-NAME" }));
}

void TestJobList::eachReplyWidensStrainAndDate()
{
    QHeaderView *header = m_win->joblistView->header();
    m_win->connectButton->click();
    QVERIFY(replied());
    const int name = header->sectionSize(0);
    const int strain = header->sectionSize(1);
    const int date = header->sectionSize(4);

    // The first column ends 15 pixels short of its widest entry.
    int widest = header->sectionSizeHint(0);
    for (int i = 0; i < m_win->joblistView->topLevelItemCount(); ++i) {
        const QModelIndex index = m_win->joblistView->model()->index(i, 0);
        widest = qMax(widest, m_win->joblistView->sizeHintForIndex(index).width());
    }
    QCOMPARE(name, widest - 15);

    m_win->statusLabel->clear();
    m_win->connectButton->click();
    QVERIFY(replied());
    QCOMPARE(header->sectionSize(0), name);
    QCOMPARE(header->sectionSize(1), strain + 10);
    QCOMPARE(header->sectionSize(4), date + 8);
}

// Each column starts at its title's width and widens to its widest entry;
// then the reply's own adjustments apply. "Sex", "Age" and "Time" are far
// narrower than the header's default section.
void TestJobList::columnsFitTitlesAndEntries()
{
    ZELVA_REQUIRE_MARIADB(*m_db);
    QVERIFY(useDatabase());
    m_win->connectButton->click();
    QVERIFY(replied());

    QTreeWidget *view = m_win->joblistView;
    QHeaderView *header = view->header();
    // Column 0 also fits the placeholder row that the reply replaced.
    const int adjustment[] = { -15, 10, 0, 0, 8, 0 };
    for (int column = 1; column < 6; ++column) {
        int widest = header->sectionSizeHint(column);
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            widest = qMax(widest, view->sizeHintForIndex(view->model()->index(i, column)).width());
        QCOMPARE(header->sectionSize(column), widest + adjustment[column]);
    }
    for (int column : { 2, 3, 5 })
        QVERIFY2(header->sectionSize(column) < header->defaultSectionSize(),
            qPrintable(QString::number(header->sectionSize(column))));
}

void TestJobList::oddRepliesGiveRowsOfWhatIsThere_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Rows>("listed");

    QTest::newRow("empty reply") << QByteArray() << Rows();
    QTest::newRow("no line end") << QByteArray("jl-R1 J1 x Mar 7 10:00 2005 k1")
                                 << Rows { { "J1", "", "", "", "03.07.05", "10:00", "k1", "" } };
    QTest::newRow("short lines") << QByteArray("jl-R1\njl-R2 J2\njl-R3 J3 x Mar\n")
                                 << Rows { { "", "", "", "", "..", "", "", "" },
                                        { "J2", "", "", "", "..", "", "", "" },
                                        { "J3", "", "", "", "03..", "", "", "" } };
    QTest::newRow("zero byte ends the text")
        << QByteArray("jl-R1 J1 x Mar 7\0 10:00 2005 k1\njl-R2 J2\n", 42)
        << Rows { { "J1", "", "", "", "03.07.", "", "", "" } };
    QTest::newRow("carriage return lines")
        << QByteArray("jl-R1 J1 x Mar 7 10:00 2005 k1\r\n\r\n")
        << Rows { { "", "", "", "", "..", "", "", "" },
               { "J1", "", "", "", "03.07.05", "10:00", "k1", "" } };
    QTest::newRow("empty line first") << QByteArray("\njl-R1 J1 x Mar 7 10:00 2005 k1\n") << Rows();
}

void TestJobList::oddRepliesGiveRowsOfWhatIsThere()
{
    QFETCH(QByteArray, reply);
    QVERIFY(m_service.put(QStringLiteral("users/jl-odd.txt"), reply));
    m_win->loginEdit->setText(QStringLiteral("jl-odd"));
    new QTreeWidgetItem(m_win->joblistView, QStringList { QStringLiteral("old row") });

    m_win->listallCheck->click();
    QVERIFY(replied());

    QCOMPARE(m_win->statusLabel->text(), QStringLiteral("Connected to ") + m_service.host());
    QTEST(rows(), "listed");
}

QTEST_MAIN(TestJobList)
#include "tst_joblist.moc"
