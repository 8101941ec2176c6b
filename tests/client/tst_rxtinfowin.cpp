// The slide information dialog: its form, and the record of one slide read
// from table rxtfp31 of the private MariaDB server.

#include "privatemariadb.h"
#include "rxtinfowin.h"
#include "settings.h"
#include "slidedatabase.h"
#include "testhome.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// One row of table rxtfp31: celloidin_id, slide_letter, strain, cutting_plane,
// age, sex, weight, brain_weight.
using RecordRows = QList<QStringList>;

// Builds the text the dialog should show from six values in the order strain, cutting plane, age,
// sex, body weight, brain weight. The Celloidin ID line shows the slide name as passed, not the
// table's celloidin_id. With six empty values only the labels and units remain.
QString recordText(const QStringList &values, const QString &slide)
{
    return QStringLiteral("Strain: ") + values.at(0) + QStringLiteral("\n\nCutting Plane: ")
        + values.at(1) + QStringLiteral("\n\nAge: ") + values.at(2)
        + QStringLiteral(" days\n\nSex: ") + values.at(3) + QStringLiteral("\n\nBody Weight: ")
        + values.at(4) + QStringLiteral(" g\n\nBrain Weight: ") + values.at(5)
        + QStringLiteral(" mg\n\nCelloidin ID: ") + slide;
}

} // namespace

// form and givenName build rxtInfoWin with no database at all. setInfo and failingDatabase insert
// rows into rxtfp31 on the private server, call setInfo, and check the dialog's title, text and
// console output.
class TestRxtInfoWin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void form();
    void givenName();
    void setInfo_data();
    void setInfo();
    void failingDatabase_data();
    void failingDatabase();

private:
    void useServer();
    void removeRows();

    // Holds the settings folder, so the secrets file lies under this temporary folder for the
    // whole suite.
    QTemporaryDir m_home;
    std::unique_ptr<PrivateMariaDb> m_db;
};

void TestRxtInfoWin::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The settings folder moves into the temporary home before the server object is made; the
    // check below stops the suite if the secrets file would still be read from anywhere else.
    TestHome::useSettingsFolder(m_home.filePath(QStringLiteral("config")));
    QVERIFY(Settings::secretsFilePath().startsWith(m_home.path()));
    m_db = std::make_unique<PrivateMariaDb>();
}

void TestRxtInfoWin::cleanupTestCase()
{
    // The server object goes before the temporary home does.
    m_db.reset();
}

void TestRxtInfoWin::useServer()
{
    // The socket is set first, then the driver; failingDatabase calls this and then overrides one
    // of the two.
    m_db->pointAtSocket();
    SlideDatabase::setDriverNameForTests(QStringLiteral("QMYSQL"));
}

// The rows of this suite all carry the strain "riw", so they go together.
void TestRxtInfoWin::cleanup()
{
    // Skipped when the server isn't available, so a run without one doesn't fail in cleanup.
    if (m_db->isAvailable())
        QVERIFY(m_db->exec(QStringLiteral("DELETE FROM rxtfp31 WHERE strain LIKE 'riw%'")));
}

void TestRxtInfoWin::form()
{
    rxtInfoWin win;
    QCOMPARE(win.objectName(), QStringLiteral("rxtInfoWin"));
    QCOMPARE(win.windowTitle(), QStringLiteral("RXT Info"));
    QCOMPARE(win.size(), QSize(292, 285));
    QVERIFY(!win.isModal());
    QVERIFY(!win.isVisible());
    // slide is null, not just empty, until setInfo sets it.
    QVERIFY(win.slide.isNull());

    auto *edit = win.findChild<QTextEdit *>(QStringLiteral("rxtEdit"));
    QVERIFY(edit);
    QCOMPARE(edit->geometry(), QRect(10, 10, 270, 260));
    QCOMPARE(edit->font().family(), QStringLiteral("Helvetica [Adobe]"));
    QCOMPARE(edit->font().pointSize(), 11);
    QCOMPARE(edit->font().weight(), QFont::Bold);
    QVERIFY(edit->isReadOnly());
    QVERIFY(edit->toPlainText().isEmpty());
}

void TestRxtInfoWin::givenName()
{
    // The arguments are the parent, the object name and the modal flag, as the checks below show.
    rxtInfoWin win(nullptr, "slide info", true);
    QCOMPARE(win.objectName(), QStringLiteral("slide info"));
    QVERIFY(win.isModal());
}

void TestRxtInfoWin::setInfo_data()
{
    QTest::addColumn<RecordRows>("rows");
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QStringList>("shown"); // the six values the text shows

    // Six empty strings, for the case where no row matches.
    const QStringList none(6);
    // The last character is taken as the letter: the row 1/2A, which a split after the first
    // character would match, is not chosen, and neither is 12/B.
    QTest::newRow("12A: celloidin ID 12, slide letter A")
        << RecordRows { { "12", "B", "riw-B", "sagittal", "1", "F", "2.0", "3" },
               { "12", "A", "riw-C57BL/6J", "coronal", "56", "M", "24.5", "452" },
               { "1", "2A", "riw-split", "horizontal", "4", "F", "5.0", "6" } }
        << "12A" << QStringList { "riw-C57BL/6J", "coronal", "56", "M", "24.5", "452" };
    // Both rows match 13B; the text shows the second one.
    QTest::newRow("two rows, the last one returned wins")
        << RecordRows { { "13", "B", "riw-first", "coronal", "10", "M", "20.0", "300" },
               { "13", "B", "riw-last", "sagittal", "11", "F", "21.5", "310" } }
        << "13B" << QStringList { "riw-last", "sagittal", "11", "F", "21.5", "310" };
    QTest::newRow("one character: empty celloidin ID, that letter")
        << RecordRows { { "", "Q", "riw-one", "coronal", "7", "F", "8.5", "9" } } << "Q"
        << QStringList { "riw-one", "coronal", "7", "F", "8.5", "9" };
    QTest::newRow("empty name: two empty values")
        << RecordRows { { "", "", "riw-empty", "horizontal", "1", "M", "2.5", "3" } } << ""
        << QStringList { "riw-empty", "horizontal", "1", "M", "2.5", "3" };
    // The quote is matched as part of the ID, so the row with ID 1 and letter C is not chosen.
    QTest::newRow("quote in the celloidin ID matched literally")
        << RecordRows { { "1'2", "C", "riw-quote", "coronal", "5", "M", "6.5", "7" },
               { "1", "C", "riw-decoy", "coronal", "1", "F", "1.0", "1" } }
        << "1'2C" << QStringList { "riw-quote", "coronal", "5", "M", "6.5", "7" };
    QTest::newRow("no matching row: the labels and units alone")
        << RecordRows { { "12", "A", "riw-other", "coronal", "56", "M", "24.5", "452" } } << "99Z"
        << none;
}

void TestRxtInfoWin::setInfo()
{
    ZELVA_REQUIRE_MARIADB(*m_db);
    useServer();
    QFETCH(RecordRows, rows);
    QFETCH(QString, slide);
    QFETCH(QStringList, shown);
    for (const QStringList &row : rows) {
        // Age and brain weight are bound as integers, the other values as text.
        QVERIFY(
            m_db->exec(QStringLiteral("INSERT INTO rxtfp31 (celloidin_id, slide_letter, strain, "
                                      "cutting_plane, age, sex, weight, brain_weight) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { row.at(0), row.at(1), row.at(2), row.at(3), row.at(4).toInt(), row.at(5),
                    row.at(6), row.at(7).toInt() }));
    }

    rxtInfoWin win;
    // Text is put in first so the comparison proves setInfo replaces it.
    win.rxtEdit->setPlainText(QStringLiteral("an earlier record"));
    // Made just before setInfo, so the console checks cover only that call.
    ConsoleCapture console;
    win.setInfo(slide);

    QCOMPARE(win.slide, slide);
    QCOMPARE(
        win.windowTitle(), QStringLiteral("Retrieve \"") + slide + QStringLiteral("\" in RXT..."));
    QCOMPARE(win.rxtEdit->toPlainText(), recordText(shown, slide));
    QCOMPARE(console.all(), QStringList());
    // setInfo fills in the dialog without showing it.
    QVERIFY(!win.isVisible());
}

void TestRxtInfoWin::failingDatabase_data()
{
    QTest::addColumn<bool>("missingDriver");
    QTest::addColumn<QString>("firstWarning");
    QTest::addColumn<int>("warnings");

    QTest::newRow("server not listening")
        << false << "Failed to open RXT database: QMYSQL: Unable to connect" << 2;
    QTest::newRow("driver missing") << true << "Failed to connect to driver" << 1;
}

void TestRxtInfoWin::failingDatabase()
{
    ZELVA_REQUIRE_MARIADB(*m_db);
    useServer();
    QFETCH(bool, missingDriver);
    QFETCH(QString, firstWarning);
    QFETCH(int, warnings);
    // A matching row exists, so an unchanged text comes from the failed connection and not from a
    // missing record; its strain starts with riw, so cleanup removes it.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO rxtfp31 (celloidin_id, slide_letter, strain) "
                                      "VALUES ('12', 'A', 'riw-unseen')")));
    // Either the driver name becomes one no plugin provides, or the connection goes to a socket
    // with nothing listening.
    if (missingDriver)
        SlideDatabase::setDriverNameForTests(QStringLiteral("QZELVA_NO_SUCH_DRIVER"));
    else
        m_db->pointAtDeadSocket();

    rxtInfoWin win;
    win.rxtEdit->setPlainText(QStringLiteral("an earlier record"));
    ConsoleCapture console;
    win.setInfo(QStringLiteral("12A"));

    QCOMPARE(win.windowTitle(), QStringLiteral("Retrieve \"12A\" in RXT..."));
    // On failure the earlier text stays in place.
    QCOMPARE(win.rxtEdit->toPlainText(), QStringLiteral("an earlier record"));
    const QStringList shown = console.program();
    QCOMPARE(shown.size(), warnings);
    QCOMPARE(shown.first(), firstWarning);
    // Only the failed connection adds a second message.
    if (warnings == 2)
        QVERIFY2(
            shown.at(1).startsWith(QLatin1String("Can't connect to")), qPrintable(shown.at(1)));
    // No captured output holds the server's password.
    QVERIFY(!console.anyContains(m_db->password()));
}

QTEST_MAIN(TestRxtInfoWin)
#include "tst_rxtinfowin.moc"
