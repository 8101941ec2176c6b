// Ctrl+C or SIGTERM while the private MariaDB server starts, in the run and
// the test commands: the command ends and leaves nothing running that names
// its build folder. The commands run from a copy of the scripts whose build
// folder is the test's own; the build steps and the sample-data maker are
// played by stand-ins that do nothing, the stand-in service and MariaDB are
// real. A
// stand-in mariadb-admin never answers the readiness ping, so the server
// stays "starting" for as long as the test needs.

#include "scriptshell.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <unistd.h>

using namespace ScriptShell;

namespace {

// The command lines of this machine's processes, as argument lists.
bool anyProcessHas(const QString &argumentStart, const QString &andArgument)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        bool first = false;
        bool second = andArgument.isEmpty();
        for (const QByteArray &arg : args) {
            first = first || arg.startsWith(argumentStart.toLocal8Bit());
            second = second || arg.startsWith(andArgument.toLocal8Bit());
        }
        if (first && second)
            return true;
    }
    return false;
}

} // namespace

class TestInterruptedStart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void signalWhileTheDatabaseStartsLeavesNothingRunning_data();
    void signalWhileTheDatabaseStartsLeavesNothingRunning();

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_bin;
    QString m_tools;
};

void TestInterruptedStart::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db")).isEmpty())
        QSKIP("MariaDB is not installed");
    const QString admin = QStandardPaths::findExecutable(QStringLiteral("mariadb-admin"));
    QVERIFY(!admin.isEmpty());
    QVERIFY2(QFileInfo(toolsFolder() + QStringLiteral("/zelva-standin")).isExecutable(),
        qPrintable(toolsFolder()));

    QVERIFY(m_dir.isValid());
    m_root = m_dir.filePath(QStringLiteral("project"));
    m_bin = m_dir.filePath(QStringLiteral("bin"));
    QVERIFY(copyScripts(m_root));
    QVERIFY(QDir().mkpath(m_bin));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("home"))));
    QVERIFY(writeAllInstalled(m_bin));
    // The demo's tools: the real service, on an empty data folder.
    m_tools = m_dir.filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(m_tools));
    QVERIFY(QFile::link(toolsFolder() + QStringLiteral("/zelva-standin"),
        m_tools + QStringLiteral("/zelva-standin")));
    QVERIFY(writeScript(m_tools + QStringLiteral("/zelva-sampledata"), R"(mkdir -p "$1")"));
    for (const char *tool : { "cmake", "ctest", "clang-format" })
        QVERIFY(writeScript(m_bin + u'/' + QLatin1String(tool), "exit 0\n"));
    QVERIFY(writeScript(m_bin + QStringLiteral("/mariadb-admin"),
        "for a in \"$@\"; do [ \"$a\" = ping ] && exit 1; done\nexec " + admin.toLocal8Bit()
            + " \"$@\"\n"));
}

// A failed row must not leave its server to the next.
void TestInterruptedStart::cleanup()
{
    if (!m_root.isEmpty())
        killProcessesNaming(m_root);
}

void TestInterruptedStart::signalWhileTheDatabaseStartsLeavesNothingRunning_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("ctrlC"); // else SIGTERM to the command's shell
    QTest::addColumn<QString>("stage"); // an argument of the process to wait for; empty: any

    // Ctrl+C reaches every process of the terminal's foreground group.
    QTest::newRow("run: Ctrl+C while its data folder is made")
        << "run.sh"
        << "build/demo/mariadb" << true << "";
    QTest::newRow("run: SIGTERM while the server starts")
        << "run.sh"
        << "build/demo/mariadb" << false << "--pid-file=";
    QTest::newRow("test: Ctrl+C while the server starts")
        << "test.sh"
        << "build/mariadb" << true << "--pid-file=";
    QTest::newRow("test: SIGTERM while its data folder is made") << "test.sh"
                                                                 << "build/mariadb" << false << "";
}

void TestInterruptedStart::signalWhileTheDatabaseStartsLeavesNothingRunning()
{
    QFETCH(QString, command);
    QFETCH(QString, database);
    QFETCH(bool, ctrlC);
    QFETCH(QString, stage);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), m_bin + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("ZELVA_DEMO_BIN"), m_tools);
    env.remove(QStringLiteral("ZELVA_DEMO_DATABASE"));
    env.remove(QStringLiteral("ZELVA_DEMO_FOLDER"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("CI"));

    QProcess shell;
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(m_root);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own, as a command started from a terminal has.
    shell.setChildProcessModifier([] { ::setpgid(0, 0); });
    shell.start(QStringLiteral("bash"), { m_root + QStringLiteral("/scripts/") + command });
    QVERIFY(shell.waitForStarted());

    const QString datadir = QStringLiteral("--datadir=") + m_root + u'/' + database;
    QDeadlineTimer deadline(120000);
    while (!anyProcessHas(datadir, stage)) {
        QVERIFY2(shell.state() == QProcess::Running && !deadline.hasExpired(),
            qPrintable(QString::fromLocal8Bit(shell.readAll())));
        shell.waitForFinished(20);
    }
    if (ctrlC)
        ::kill(-static_cast<pid_t>(shell.processId()), SIGINT);
    else
        ::kill(static_cast<pid_t>(shell.processId()), SIGTERM);

    // The stop waits a few seconds for a server before killing it.
    QVERIFY2(shell.waitForFinished(60000), "the command did not end");
    const QString output = QString::fromLocal8Bit(shell.readAll());
    QVERIFY2(shell.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QVERIFY2(shell.exitCode() == (ctrlC ? 130 : 143), qPrintable(output));
    const QStringList left = processesNaming(m_root);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n') + u'\n' + output));
    QVERIFY2(!QFileInfo::exists(m_root + u'/' + database), qPrintable(output));
}

QTEST_GUILESS_MAIN(TestInterruptedStart)
#include "tst_interruptedstart.moc"
