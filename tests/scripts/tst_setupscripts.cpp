// The set-up the README's two commands share (scripts/lib/setup.sh) and the
// start of the built program (scripts/lib/start.sh), run as the scripts run
// them, in bash with errexit and pipefail. The package tools are played by
// small scripts on the PATH that only record what they were asked; the
// demo's start uses the real stand-in service.

#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString sourceRoot = QDir(QStringLiteral(ZELVA_TEST_DATA_DIR "/../..")).absolutePath();

// The demo's tools are built beside the program, one folder above the suites.
QString toolsFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
}

struct Run {
    int exitCode = -1;
    QString output; // standard output and error, interleaved
};

// Runs script in bash as the entry scripts do, with env's changes.
Run runBash(const QString &script, const QProcessEnvironment &env, const QString &workDir,
    int timeoutMs = 240000)
{
    QProcess shell;
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(workDir);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("bash"),
        { QStringLiteral("-c"), QStringLiteral("set -euo pipefail\n") + script,
            QStringLiteral("script"), sourceRoot });
    Run run;
    if (!shell.waitForFinished(timeoutMs)) {
        shell.kill();
        shell.waitForFinished();
        run.output = QStringLiteral("<timed out> ") + QString::fromLocal8Bit(shell.readAll());
        return run;
    }
    run.output = QString::fromLocal8Bit(shell.readAll());
    run.exitCode = shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1;
    return run;
}

bool writeScript(const QString &path, const QByteArray &body)
{
    return TestFiles::writeFile(path, "#!/usr/bin/env bash\n" + body)
        && QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList projectPackages()
{
    const Run run = runBash(
        QStringLiteral(
            "source \"$1/scripts/lib/setup.sh\"; printf '%s\\n' \"${ZELVA_PACKAGES[@]}\""),
        QProcessEnvironment::systemEnvironment(), QDir::tempPath());
    return run.output.split(u'\n', Qt::SkipEmptyParts);
}

// The processes whose command line names text, this one's children included.
QStringList processesNaming(const QString &text)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        bool number = false;
        pid.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        QByteArray line = cmdline.readAll();
        line.replace('\0', ' ');
        if (line.contains(text.toLocal8Bit()))
            found << pid + u' ' + QString::fromLocal8Bit(line);
    }
    return found;
}

} // namespace

class TestSetupScripts : public QObject {
    Q_OBJECT

private slots:
    void installAsksForTheMissingPackagesOnly_data();
    void installAsksForTheMissingPackagesOnly();
    void failedInstallSaysWhatFailed();
    void programStartsInItsHome_data();
    void programStartsInItsHome();
    void failedDemoStartLeavesNothingRunning_data();
    void failedDemoStartLeavesNothingRunning();

private:
    // One demo folder for the starts, so its sample data is made once.
    QTemporaryDir m_demo;
};

void TestSetupScripts::installAsksForTheMissingPackagesOnly_data()
{
    QTest::addColumn<int>("missingCount");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("missingAs");

    // How dpkg-query tells of a package that is not installed: unknown to it
    // (a message and status 1), or removed with its configuration left.
    QTest::newRow("all installed: nothing asked for") << 0 << "0"
                                                      << "unknown";
    QTest::newRow("two unknown to dpkg") << 2 << "0"
                                         << "unknown";
    QTest::newRow("two removed, their configuration left") << 2 << "0"
                                                           << "config-files";
    QTest::newRow("as a user: through sudo") << 3 << "1000"
                                             << "unknown";
}

void TestSetupScripts::installAsksForTheMissingPackagesOnly()
{
    QFETCH(int, missingCount);
    QFETCH(QString, uid);
    QFETCH(QString, missingAs);

    const QStringList packages = projectPackages();
    QVERIFY(packages.size() > missingCount + 2);
    // Missing ones from the middle and the end of the list.
    QStringList missing;
    for (int k = 0; k < missingCount; ++k)
        missing << packages.at(packages.size() - 1 - 3 * k);
    std::reverse(missing.begin(), missing.end());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString asked = dir.filePath(QStringLiteral("asked.txt"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(writeScript(bin + QStringLiteral("/dpkg-query"), R"(
status=0
shift 2 # -W -f=...
for p in "$@"; do
    if [[ " $FAKE_MISSING " == *" $p "* ]]; then
        if [ "$FAKE_MISSING_AS" = unknown ]; then
            echo "dpkg-query: no packages found matching $p" >&2
            status=1
        else
            echo "deinstall ok config-files $p"
        fi
    else
        echo "install ok installed $p"
    fi
done
exit $status
)"));
    QVERIFY(writeScript(bin + QStringLiteral("/apt-get"), R"(echo "apt-get $*" >>"$FAKE_ASKED")"));
    QVERIFY(writeScript(bin + QStringLiteral("/sudo"), R"(echo "sudo $1" >>"$FAKE_ASKED"; "$@")"));
    QVERIFY(writeScript(bin + QStringLiteral("/id"),
        R"([ "$1" = -u ] && { echo "$FAKE_UID"; exit 0; }; exec /usr/bin/id "$@")"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("FAKE_MISSING"), missing.join(u' '));
    env.insert(QStringLiteral("FAKE_MISSING_AS"), missingAs);
    env.insert(QStringLiteral("FAKE_ASKED"), asked);
    env.insert(QStringLiteral("FAKE_UID"), uid);
    const Run run = runBash(
        QStringLiteral("source \"$1/scripts/lib/setup.sh\"\nzelva_install_packages\necho went on"),
        env, dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.endsWith(QStringLiteral("went on\n")), qPrintable(run.output));

    QStringList expected;
    if (!missing.isEmpty()) {
        const QString sudo = uid == QLatin1String("0") ? QString() : QStringLiteral("sudo ");
        if (!sudo.isEmpty())
            expected << QStringLiteral("sudo apt-get");
        expected << QStringLiteral("apt-get update -qq");
        if (!sudo.isEmpty())
            expected << QStringLiteral("sudo apt-get");
        expected << QStringLiteral("apt-get install -y -qq --no-install-recommends ")
                + missing.join(u' ');
    }
    const QString said
        = QFileInfo::exists(asked) ? QString::fromLocal8Bit(TestFiles::readFile(asked)) : QString();
    QCOMPARE(said.split(u'\n', Qt::SkipEmptyParts), expected);
}

// A package that cannot be installed stops the set-up with a word saying so.
void TestSetupScripts::failedInstallSaysWhatFailed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(writeScript(bin + QStringLiteral("/dpkg-query"), "exit 1\n"));
    QVERIFY(writeScript(bin + QStringLiteral("/apt-get"),
        R"([ "$1" = update ] && exit 0; echo "E: Unable to locate package" >&2; exit 100)"));
    QVERIFY(writeScript(bin + QStringLiteral("/id"),
        R"([ "$1" = -u ] && { echo 0; exit 0; }; exec /usr/bin/id "$@")"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + u':' + env.value(QStringLiteral("PATH")));

    const Run run = runBash(QStringLiteral("source \"$1/scripts/lib/setup.sh\"\nzelva_prepare\n"
                                           "echo went on"),
        env, dir.path());
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("went on")), qPrintable(run.output));
    QVERIFY2(
        run.output.contains(QStringLiteral("Could not install: cmake ")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("stopped in zelva_prepare (status 1)")),
        qPrintable(run.output));
}

void TestSetupScripts::programStartsInItsHome_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("the demo: its own home") << "demo";
    QTest::newRow("the demo afresh") << "fresh";
    QTest::newRow("--own: the user's home") << "own";
}

void TestSetupScripts::programStartsInItsHome()
{
    QFETCH(QString, mode);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(m_demo.isValid());
    const QString userHome = dir.filePath(QStringLiteral("user"));
    const QString demo = m_demo.path();
    const QString seen = dir.filePath(QStringLiteral("seen.txt"));
    const QString program = dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(userHome));
    QVERIFY(writeScript(program, R"(printf '%s\n%s\n' "$PWD" "$HOME" >"$SEEN")"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), userHome);
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":none"));
    env.insert(QStringLiteral("SEEN"), seen);
    env.insert(QStringLiteral("ZELVA_DEMO_BIN"), toolsFolder());
    env.insert(QStringLiteral("ZELVA_DEMO_FOLDER"), demo);
    env.insert(QStringLiteral("ZELVA_DEMO_DATABASE"), QStringLiteral("0"));
    // Started from the project folder, as scripts/run.sh is.
    const Run run = runBash(
        QStringLiteral("source \"$1/scripts/lib/start.sh\"\nzelva_start %1 %2").arg(mode, program),
        env, sourceRoot);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));

    const QString home = mode == QLatin1String("own") ? userHome : demo + QStringLiteral("/home");
    const QStringList lines
        = QString::fromLocal8Bit(TestFiles::readFile(seen)).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines, QStringList({ home, home }));
    QVERIFY2(processesNaming(demo).isEmpty(), qPrintable(processesNaming(demo).join(u'\n')));
}

void TestSetupScripts::failedDemoStartLeavesNothingRunning_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("after the stand-in service") << false;
    QTest::newRow("after the stand-in service and the slide database") << true;
}

// The demo's home is a plain file: the start fails once the servers are up.
void TestSetupScripts::failedDemoStartLeavesNothingRunning()
{
    QFETCH(bool, database);
    if (database && QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty())
        QSKIP("MariaDB is not installed");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(m_demo.isValid());
    const QString demo = m_demo.path();
    const QString ran = dir.filePath(QStringLiteral("ran.txt"));
    const QString program = dir.filePath(QStringLiteral("program"));
    QVERIFY(QDir(demo + QStringLiteral("/home")).removeRecursively());
    QVERIFY(TestFiles::writeFile(demo + QStringLiteral("/home"), "not a folder"));
    QVERIFY(writeScript(program, R"(echo ran >"$RAN")"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":none"));
    env.insert(QStringLiteral("RAN"), ran);
    env.insert(QStringLiteral("ZELVA_DEMO_BIN"), toolsFolder());
    env.insert(QStringLiteral("ZELVA_DEMO_FOLDER"), demo);
    env.insert(QStringLiteral("ZELVA_DEMO_DATABASE"), database ? "1" : "0");
    env.remove(QStringLiteral("CI"));
    const Run run = runBash(
        QStringLiteral("source \"$1/scripts/lib/start.sh\"\nzelva_start demo %1").arg(program), env,
        sourceRoot);
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    QVERIFY2(!QFileInfo::exists(ran), "the program was started");
    // The service was up before the home failed: it had told its port.
    QVERIFY2(!TestFiles::readFile(demo + QStringLiteral("/standin.port")).trimmed().isEmpty(),
        qPrintable(run.output));
    if (database)
        QVERIFY2(run.output.contains(QStringLiteral("Private MariaDB server on")),
            qPrintable(run.output));
    QVERIFY2(processesNaming(demo).isEmpty(), qPrintable(processesNaming(demo).join(u'\n')));
}

QTEST_GUILESS_MAIN(TestSetupScripts)
#include "tst_setupscripts.moc"
