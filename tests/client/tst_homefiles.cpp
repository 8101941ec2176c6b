// The location file ".veloriaprefs" when something else than a regular file
// stands under its name: it is never waited on, and the main window comes up
// and tells the user why the local stacks cannot be used.

#include "modalanswerer.h"
#include "nonregularfile.h"
#include "stackslocation.h"
#include "testhome.h"
#include "veloriawin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestHomeFiles : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void locationFileIsNeverWaitedOn_data();
    void locationFileIsNeverWaitedOn();
    void startUpShowsTheWindowAndTellsWhy_data();
    void startUpShowsTheWindowAndTellsWhy();

private:
    void hostileKinds();
    QString locationFile() const { return m_home->filePath(QStringLiteral(".veloriaprefs")); }
    QStringList homeEntries() const
    {
        return QDir(m_home->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> m_home;
    // The settings folder, fixed for the run: the program keeps reading its
    // settings where it first found them.
    QTemporaryDir m_config;
    // Takes the version request at start-up and never answers it.
    QTcpServer m_silent;
};

void TestHomeFiles::initTestCase()
{
    QVERIFY(m_config.isValid());
    TestHome::useSettingsFolder(m_config.path());
    QVERIFY(TestHome::setSilentDefaultHost(m_silent));
}

void TestHomeFiles::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    TestHome::useHome(m_home->path());
}

void TestHomeFiles::cleanup()
{
    m_home.reset();
}

void TestHomeFiles::hostileKinds()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link to a device") << "device";
}

void TestHomeFiles::locationFileIsNeverWaitedOn_data()
{
    hostileKinds();
}

void TestHomeFiles::locationFileIsNeverWaitedOn()
{
    QFETCH(QString, kind);
    const NonRegularFile file(kind, locationFile());
    QVERIFY(file.made());

    QString problem;
    const QString location = StacksLocation::read(locationFile(), &problem);
    QVERIFY2(!file.waitedOn(), "the location file was waited on");
    QVERIFY(location.isNull());
    QCOMPARE(problem,
        QStringLiteral("the location file ") + locationFile()
            + QStringLiteral(" cannot be read (it is not a regular file)"));
}

void TestHomeFiles::startUpShowsTheWindowAndTellsWhy_data()
{
    hostileKinds();
}

// As an unreadable location file does: no question, no folder made, and the
// status line says what is wrong.
void TestHomeFiles::startUpShowsTheWindowAndTellsWhy()
{
    QFETCH(QString, kind);
    const NonRegularFile file(kind, locationFile());
    QVERIFY(file.made());
    const QStringList before = homeEntries();
    // A dialog at start-up would be a question the user need not answer.
    ModalAnswerer question([](QWidget *dialog) { dialog->close(); });

    auto win = std::make_unique<VeloriaWin>();
    win->show();
    QVERIFY(QTest::qWaitForWindowExposed(win.get()));

    QVERIFY2(!file.waitedOn(), "start-up waited on the location file");
    QVERIFY(!question.answered());
    QCOMPARE(win->statusLabel->text(),
        QStringLiteral("Local stacks unavailable: the location file ") + locationFile()
            + QStringLiteral(" cannot be read (it is not a regular file). No stack is stored "
                             "until it can be used."));
    QVERIFY(!win->stacksFolderProblem.isEmpty());
    QCOMPARE(homeEntries(), before);
    // Not replaced by a location file of the program's choosing.
    QVERIFY(!QFileInfo(locationFile()).isFile());
}

QTEST_MAIN(TestHomeFiles)
#include "tst_homefiles.moc"
