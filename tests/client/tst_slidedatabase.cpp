// The job list's slide look-up against the private MariaDB server: strain,
// sex and age of a slide, the error rows and the console warnings, the
// connection the look-ups of a reply share and the time they may lose.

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

#include <memory>

namespace {

// One row of table rxtfp32: slide_id, strain, sex, age.
using SlideRows = QList<QStringList>;

const QString errorRow = QStringLiteral("Error: RXT connection");
const QString openFailure
    = QStringLiteral("Failed to open RXT database: QMYSQL: Unable to connect");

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
    void brokenConnectionIsOpenedAgain();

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
    // Nothing stays open; the closed registration stays until the next look-up.
    QVERIFY(QSqlDatabase::contains());
    QVERIFY(
        !QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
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
    const QStringList warnings = console.program();
    QCOMPARE(warnings.size(), 2 * lines);
    for (int line = 0; line < lines; ++line) {
        QCOMPARE(warnings.at(2 * line), openFailure);
        QVERIFY2(warnings.at(2 * line + 1).startsWith(QLatin1String("Can't connect to")),
            qPrintable(warnings.at(2 * line + 1)));
    }
    QVERIFY(!console.anyContains(m_db->password()));
}

// A server that takes the connection and never says a word: the look-up
// gives up after the connect bound and fails like an unreachable server.
void TestSlideDatabase::silentServerFailsWithinItsBound()
{
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    m_db->pointAtHost(QStringLiteral("127.0.0.1"), silent.serverPort());
    for (const char *key :
        { "database/connectTimeout", "database/readTimeout", "database/writeTimeout" })
        QVERIFY(TestHome::setSetting(QLatin1String(key), 1));

    ConsoleCapture console;
    QElapsedTimer elapsed;
    elapsed.start();
    QString strain, sex, age;
    m_win->fetchRXTInfo(QStringLiteral("sdb-silent"), strain, sex, age);
    const qint64 waited = elapsed.elapsed();
    for (const char *key :
        { "database/connectTimeout", "database/readTimeout", "database/writeTimeout" })
        QVERIFY(TestHome::setSetting(QLatin1String(key), QVariant()));

    // The driver may try the handshake more than once, each within the bound.
    QVERIFY2(waited < 8000, qPrintable(QString::number(waited)));
    QCOMPARE(QStringList({ strain, sex, age }), QStringList({ "", "", "" }));
    QCOMPARE(errorRows(), QStringList { errorRow + QStringLiteral("|||||||") });
    const QStringList warnings = console.program();
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings.at(0), openFailure);
    QVERIFY2(
        warnings.at(1).startsWith(QLatin1String("Lost connection")), qPrintable(warnings.at(1)));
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
    QCOMPARE(console.program(), QStringList(2, QStringLiteral("Failed to connect to driver")));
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
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings.at(0), openFailure);
    QVERIFY2(warnings.at(1).startsWith(QLatin1String("Access denied for user '********'@")),
        qPrintable(warnings.at(1)));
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

// The look-ups of one reply share a connection; the row whose look-up finds
// it broken fails, and the next row opens another.
void TestSlideDatabase::brokenConnectionIsOpenedAgain()
{
    addRows({ { "sdb-before", "AKR/J", "M", "40" }, { "sdb-after", "NOD", "F", "50" } });
    TcpRelay relay(m_db->port());
    QVERIFY(relay.isListening());
    m_db->pointAtHost(QStringLiteral("127.0.0.1"), relay.port());

    ConsoleCapture console;
    SlideLookups lookups;
    bool unreachable = true;
    QCOMPARE(lookups.strainSexAge(QStringLiteral("sdb-before"), unreachable),
        QStringList({ "AKR/J", "M", "40" }));
    QVERIFY(!unreachable);
    QCOMPARE(lookups.strainSexAge(QStringLiteral("sdb-none"), unreachable), std::nullopt);
    QVERIFY(!unreachable);
    QCOMPARE(relay.connections(), 1);

    relay.cutAll();
    QCOMPARE(lookups.strainSexAge(QStringLiteral("sdb-after"), unreachable), std::nullopt);
    QVERIFY(unreachable);
    QCOMPARE(lookups.strainSexAge(QStringLiteral("sdb-after"), unreachable),
        QStringList({ "NOD", "F", "50" }));
    QVERIFY(!unreachable);
    QCOMPARE(relay.connections(), 2);
    QCOMPARE(console.program(), QStringList());
}

QTEST_MAIN(TestSlideDatabase)
#include "tst_slidedatabase.moc"
