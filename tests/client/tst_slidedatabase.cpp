// The job list's slide look-up against the private MariaDB server: strain,
// sex and age of a slide, the error rows and the console warnings, and the
// look-ups of many slides at once that one reply makes.

#include "privatemariadb.h"
#include "settings.h"
#include "slidedatabase.h"
#include "slidelookups.h"
#include "tcprelay.h"
#include "testhome.h"
#include "veloriawin.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// One row of table rxtfp32: slide_id, strain, sex, age.
using SlideRows = QList<QStringList>;

const QString errorRow = QStringLiteral("Error: RXT connection");
const QString openFailure
    = QStringLiteral("Failed to open RXT database: QMYSQL: Unable to connect ");
const QString notLookedUp = QStringLiteral("; 1 of 1 slides were not looked up.");

// True when no connection of the reply look-ups is registered any more.
bool noLookupConnectionLeft()
{
    SlideLookups::waitForLingering();
    const QStringList names = QSqlDatabase::connectionNames();
    return std::none_of(names.cbegin(), names.cend(),
        [](const QString &name) { return name.startsWith(QLatin1String("zelva-slide-lookups")); });
}

} // namespace

class TestSlideDatabase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void lookUp_data();
    void lookUp();
    void unreachableServer_data();
    void unreachableServer();
    void silentServerFailsWithinItsBound();
    void missingDriver();
    void passwordNeverShown();
    void queryNotActive();
    void manySlidesAtOnce();

private:
    void addRows(const SlideRows &rows);
    QTreeWidget *jobList() const;
    QStringList errorRows() const;

    QTemporaryDir m_home;
    std::unique_ptr<PrivateMariaDb> m_db;
    std::unique_ptr<VeloriaWin> m_win;
};

void TestSlideDatabase::initTestCase()
{
    QVERIFY(m_home.isValid());
    // A home of its own: the settings, and a stacks location so the main
    // window asks for none.
    TestHome::useHome(m_home.path());
    TestHome::useSettingsFolder(m_home.filePath(QStringLiteral("config")));
    QVERIFY(Settings::secretsFilePath().startsWith(m_home.path()));
    QVERIFY(TestHome::storeLocation(m_home.path(), m_home.path()));
    // The version check at start-up goes where nothing answers, so no offer
    // of a newer version can stop the suite.
    QVERIFY(TestHome::setDefaultHost(QStringLiteral("127.0.0.1:1")));
    m_db = std::make_unique<PrivateMariaDb>();
    m_win = std::make_unique<VeloriaWin>(nullptr, nullptr, Qt::Window);
}

void TestSlideDatabase::init()
{
    ZELVA_REQUIRE_MARIADB(*m_db);
    m_db->pointAtSocket();
    m_db->setUser(QString());
    SlideDatabase::setDriverNameForTests(QStringLiteral("QMYSQL"));
    jobList()->clear();
}

void TestSlideDatabase::cleanup()
{
    if (m_db->isAvailable())
        QVERIFY(m_db->removeSlides(QStringLiteral("sdb-%")));
}

void TestSlideDatabase::cleanupTestCase()
{
    m_win.reset();
    m_db.reset();
}

void TestSlideDatabase::addRows(const SlideRows &rows)
{
    for (const QStringList &row : rows) {
        QVERIFY(m_db->addSlide(row.at(0), row.at(1), row.at(2), row.at(3).toInt()));
    }
}

QTreeWidget *TestSlideDatabase::jobList() const
{
    return m_win->findChild<QTreeWidget *>(QStringLiteral("joblistView"));
}

// The texts of every error row, all eight of each, joined by "|".
QStringList TestSlideDatabase::errorRows() const
{
    QStringList rows;
    for (int i = 0; i < jobList()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = jobList()->topLevelItem(i);
        QStringList texts;
        for (int column = 0; column < 8; ++column)
            texts << item->text(column);
        rows << texts.join(QLatin1Char('|'));
    }
    return rows;
}

void TestSlideDatabase::lookUp_data()
{
    QTest::addColumn<SlideRows>("rows");
    QTest::addColumn<bool>("overPort");
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QStringList>("expected"); // strain, sex, age after the look-up

    const QStringList untouched { "old strain", "old sex", "old age" };
    const SlideRows others { { "sdb-other", "BXD29", "F", "70" } };

    QTest::newRow("slide without a row leaves the values alone")
        << others << false << "sdb-none" << untouched;
    QTest::newRow("one row, the age read as text")
        << SlideRows { { "sdb-one", "C57BL/6J", "M", "56" }, others.first() } << false << "sdb-one"
        << QStringList { "C57BL/6J", "M", "56" };
    QTest::newRow("two rows, the last one returned wins")
        << SlideRows { { "sdb-two", "DBA/2J", "M", "10" }, { "sdb-two", "BALB/c", "F", "20" } }
        << false << "sdb-two" << QStringList { "BALB/c", "F", "20" };
    QTest::newRow("quote in the name matched literally")
        << SlideRows { { "sdb-o'neil", "A/J", "F", "33" }, { "sdb-o", "SJL", "M", "44" } } << false
        << "sdb-o'neil" << QStringList { "A/J", "F", "33" };
    QTest::newRow("SQL in the name matches nothing")
        << others << false << "sdb-x' OR '1'='1" << untouched;
    QTest::newRow("over the loopback port")
        << SlideRows { { "sdb-tcp", "CBA/J", "M", "90" } } << true << "sdb-tcp"
        << QStringList { "CBA/J", "M", "90" };
}

void TestSlideDatabase::lookUp()
{
    QFETCH(SlideRows, rows);
    QFETCH(bool, overPort);
    QFETCH(QString, slide);
    QFETCH(QStringList, expected);
    addRows(rows);
    if (overPort)
        m_db->pointAtPort();

    QString strain = QStringLiteral("old strain");
    QString sex = QStringLiteral("old sex");
    QString age = QStringLiteral("old age");
    ConsoleCapture console;
    m_win->fetchRXTInfo(slide, strain, sex, age);

    QCOMPARE(QStringList({ strain, sex, age }), expected);
    QCOMPARE(console.all(), QStringList());
    QCOMPARE(jobList()->topLevelItemCount(), 0);
    QVERIFY(noLookupConnectionLeft());
}

void TestSlideDatabase::unreachableServer_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << 1;
    QTest::newRow("three lines") << 3;
}

void TestSlideDatabase::unreachableServer()
{
    QFETCH(int, lines);
    addRows({ { "sdb-down", "C3H/HeJ", "F", "12" } });
    m_db->pointAtDeadSocket();

    ConsoleCapture console;
    for (int line = 0; line < lines; ++line) {
        // As the job list calls it: three empty strings per line.
        QString strain, sex, age;
        m_win->fetchRXTInfo(QStringLiteral("sdb-down"), strain, sex, age);
        QCOMPARE(QStringList({ strain, sex, age }), QStringList({ "", "", "" }));
    }

    QCOMPARE(errorRows(), QStringList(lines, errorRow + QStringLiteral("|||||||")));
    // One line for each call, each a look-up of its own.
    const QStringList warnings = console.program();
    QCOMPARE(warnings.size(), lines);
    for (const QString &warning : warnings) {
        QVERIFY2(warning.startsWith(openFailure + QStringLiteral("Can't connect to")),
            qPrintable(warning));
        QVERIFY2(warning.endsWith(notLookedUp), qPrintable(warning));
    }
    QVERIFY(!console.anyContains(m_db->password()));
    QVERIFY(noLookupConnectionLeft());
}

// A server that takes the connection and never says a word: the look-up
// gives up after the connect bound, whatever the driver's own waits, and
// fails like an unreachable server.
void TestSlideDatabase::silentServerFailsWithinItsBound()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    m_db->pointAtHost(QStringLiteral("127.0.0.1"), silent.serverPort());
    QVERIFY(TestHome::setSetting(QStringLiteral("database/connectTimeout"), 1));
    for (const char *key : { "database/readTimeout", "database/writeTimeout" })
        QVERIFY(TestHome::setSetting(QLatin1String(key), 30));

    ConsoleCapture console;
    QElapsedTimer elapsed;
    elapsed.start();
    QString strain, sex, age;
    m_win->fetchRXTInfo(QStringLiteral("sdb-silent"), strain, sex, age);
    const qint64 waited = elapsed.elapsed();
    for (const char *key :
        { "database/connectTimeout", "database/readTimeout", "database/writeTimeout" })
        QVERIFY(TestHome::setSetting(QLatin1String(key), QVariant()));

    // The bound of a second, and a margin for a busy machine.
    QVERIFY2(waited < 2500, qPrintable(QString::number(waited)));
    QCOMPARE(QStringList({ strain, sex, age }), QStringList({ "", "", "" }));
    QCOMPARE(errorRows(), QStringList { errorRow + QStringLiteral("|||||||") });
    const QStringList warnings = console.program();
    QCOMPARE(warnings.size(), 1);
    // The driver or the window, whichever gives up first.
    QVERIFY2(warnings.at(0).startsWith(openFailure + QStringLiteral("Lost connection"))
            || warnings.at(0).startsWith(
                QStringLiteral("The slide database did not answer within 1 s")),
        qPrintable(warnings.at(0)));
    QVERIFY2(warnings.at(0).endsWith(notLookedUp), qPrintable(warnings.at(0)));
    QVERIFY(noLookupConnectionLeft());
}

void TestSlideDatabase::missingDriver()
{
    addRows({ { "sdb-nodriver", "NZB", "M", "30" } });
    SlideDatabase::setDriverNameForTests(QStringLiteral("QZELVA_NO_SUCH_DRIVER"));

    ConsoleCapture console;
    for (int line = 0; line < 2; ++line) {
        QString strain, sex, age;
        m_win->fetchRXTInfo(QStringLiteral("sdb-nodriver"), strain, sex, age);
        QCOMPARE(QStringList({ strain, sex, age }), QStringList({ "", "", "" }));
    }

    QCOMPARE(errorRows(), QStringList(2, errorRow + QStringLiteral("|||||||")));
    QCOMPARE(console.program(),
        QStringList(2, QStringLiteral("Failed to connect to driver") + notLookedUp));
}

// A user name that equals the password is quoted back by the server when it
// refuses the login; the warning must not repeat it.
void TestSlideDatabase::passwordNeverShown()
{
    m_db->setUser(m_db->password());

    ConsoleCapture console;
    QString strain, sex, age;
    m_win->fetchRXTInfo(QStringLiteral("sdb-any"), strain, sex, age);

    QCOMPARE(errorRows(), QStringList { errorRow + QStringLiteral("|||||||") });
    const QStringList warnings = console.program();
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.at(0).startsWith(
                 openFailure + QStringLiteral("Access denied for user '********'@")),
        qPrintable(warnings.at(0)));
    QVERIFY(!console.anyContains(m_db->password()));
}

// A statement the server refuses gives no row and no message; the session
// goes on and is closed at its end.
void TestSlideDatabase::queryNotActive()
{
    addRows({ { "sdb-refused", "LG/J", "F", "21" } });

    ConsoleCapture console;
    {
        const SlideDatabase db;
        QVERIFY(db.isOpen());
        // Refused by the server: an answer, not a lost connection.
        bool lost = true;
        QVERIFY(!db.lastRow(QStringLiteral("SELECT no_such_column FROM rxtfp32 WHERE slide_id = ?"),
            { QStringLiteral("sdb-refused") }, &lost));
        QVERIFY(!lost);
        QCOMPARE(db.lastRow(QStringLiteral("SELECT strain FROM rxtfp32 WHERE slide_id = ?"),
                     { QStringLiteral("sdb-refused") }),
            QStringList { QStringLiteral("LG/J") });
    }

    QCOMPARE(console.all(), QStringList());
    QVERIFY(
        !QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
}

// The look-ups of one reply: more slides than one statement takes, the
// same slide twice, names that only a bound value keeps apart, a name the
// server's collation matches in another letter case (as it does for one
// slide at a time), all on one connection; a slide not asked for counts as
// not answered.
void TestSlideDatabase::manySlidesAtOnce()
{
    constexpr int count = 1234;
    QStringList slides;
    for (int k = 0; k < count; ++k) {
        slides << QStringLiteral("sdb-many-%1").arg(k);
        if (k % 3)
            addRows({ { slides.last(), QStringLiteral("S%1").arg(k), "F", QString::number(k) } });
    }
    addRows({ { "sdb-many-5", "LAST", "M", "99" }, { "sdb-q'uote", "Q", "M", "1" },
        { "sdb-Case", "C", "F", "2" } });
    slides << QStringLiteral("sdb-many-5") << QStringLiteral("sdb-q'uote")
           << QStringLiteral("sdb-x' OR '1'='1") << QStringLiteral("SDB-CASE");
    TcpRelay relay(m_db->port());
    QVERIFY(relay.isListening());
    m_db->pointAtHost(QStringLiteral("127.0.0.1"), relay.port());

    ConsoleCapture console;
    const SlideLookups lookups(slides);

    bool unreachable = true;
    for (int k = 0; k < count; ++k) {
        const auto row = lookups.strainSexAge(slides.at(k), unreachable);
        QVERIFY(!unreachable);
        if (k == 5)
            QCOMPARE(row, QStringList({ "LAST", "M", "99" }));
        else if (k % 3)
            QCOMPARE(row, QStringList({ QStringLiteral("S%1").arg(k), "F", QString::number(k) }));
        else
            QCOMPARE(row, std::nullopt);
    }
    QCOMPARE(lookups.strainSexAge(QStringLiteral("sdb-q'uote"), unreachable),
        QStringList({ "Q", "M", "1" }));
    QCOMPARE(lookups.strainSexAge(QStringLiteral("sdb-x' OR '1'='1"), unreachable), std::nullopt);
    QVERIFY(!unreachable);
    QCOMPARE(lookups.strainSexAge(QStringLiteral("SDB-CASE"), unreachable),
        QStringList({ "C", "F", "2" }));
    QVERIFY(!unreachable);
    QCOMPARE(lookups.strainSexAge(QStringLiteral("sdb-not-asked"), unreachable), std::nullopt);
    QVERIFY(unreachable);
    QCOMPARE(relay.connections(), 1);
    QCOMPARE(console.program(), QStringList());
    QVERIFY(noLookupConnectionLeft());
}

QTEST_MAIN(TestSlideDatabase)
#include "tst_slidedatabase.moc"
