// The set-up the README's two commands share (scripts/lib/setup.sh) and the
// start of the built program (scripts/lib/start.sh), run as the scripts run
// them, in bash with errexit and pipefail. The package tools are played by
// small scripts on the PATH that only record what they were asked; the
// demo's start uses the real stand-in service.

#include "scriptshell.h"
#include "testfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

using namespace ScriptShell;

namespace {

QStringList projectPackages()
{
    const Run run = runBash(
        QStringLiteral(
            "source \"$1/scripts/lib/setup.sh\"; printf '%s\\n' \"${ZELVA_PACKAGES[@]}\""),
        QProcessEnvironment::systemEnvironment(), QDir::tempPath());
    return run.output.split(u'\n', Qt::SkipEmptyParts);
}

// A start without a display: a copy of the scripts, a stand-in program and
// import, and a stand-in Xvfb that tells a display as the real one does and
// stays up until it is ended, under its own name.
struct HeadlessStart {
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("project"));
    QString bin = dir.filePath(QStringLiteral("bin"));
    QString shot = root + QStringLiteral("/build/screenshot.png");
    QString program = dir.filePath(QStringLiteral("program"));

    bool prepare(const QByteArray &programBody, const QByteArray &importBody)
    {
        return dir.isValid() && copyScripts(root) && QDir().mkpath(bin)
            && QDir().mkpath(dir.filePath(QStringLiteral("home")))
            && QDir().mkpath(root + QStringLiteral("/build"))
            // A picture of an earlier run must not count for this one.
            && TestFiles::writeFile(shot, "earlier") && writeScript(program, programBody)
            && writeScript(bin + QStringLiteral("/import"), importBody)
            && writeScript(bin + QStringLiteral("/Xvfb"),
                R"(while [ $# -gt 0 ]; do [ "$1" = -displayfd ] && fd=$2; shift; done
echo 42 >&"$fd"; exec -a "$0" sleep 60)");
    }

    QProcessEnvironment environment(const QString &delay) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), bin + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("ZELVA_SHOT_DELAY"), delay);
        return env;
    }

    QString script() const
    {
        return QStringLiteral("source \"%1/scripts/lib/start.sh\"\nzelva_start own %2")
            .arg(root, program);
    }
};

// The program stays up until it is ended, under its own name.
const QByteArray staysUp = R"(exec -a "$0" sleep 60)";

} // namespace

class TestSetupScripts : public QObject {
    Q_OBJECT

private slots:
    void installAsksForTheMissingPackagesOnly_data();
    void installAsksForTheMissingPackagesOnly();
    void failedInstallSaysWhatFailed();
    void stopNamesTheCommandThatFailed_data();
    void stopNamesTheCommandThatFailed();
    void programStartsInItsHome_data();
    void programStartsInItsHome();
    void failedDemoStartLeavesNothingRunning_data();
    void failedDemoStartLeavesNothingRunning();
    void startWithoutDisplayTellsWhatItSaved_data();
    void startWithoutDisplayTellsWhatItSaved();
    void signalWhileUnderXvfbLeavesNothingRunning_data();
    void signalWhileUnderXvfbLeavesNothingRunning();
    void demoStepWithoutErrexitSaysWhatFailed();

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

void TestSetupScripts::stopNamesTheCommandThatFailed_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("notSaid");

    QTest::newRow("the first command of a pipeline")
        << QByteArray("false | tee -a /dev/null\n")
        << "stopped: command 1 of 2 in 'false | tee -a /dev/null' failed (status 1)"
        << "'tee -a /dev/null' failed";
    QTest::newRow("a program started through \"$@\"")
        << QByteArray("launch() {\n    \"$@\"\n}\nlaunch sh -c 'exit 3' from-here\n")
        << "stopped: 'sh -c exit\\ 3 from-here' failed (status 3)"
        << "\"$@\"";
    QTest::newRow("a function's argument")
        << QByteArray("build() {\n    sh -c 'exit 2' \"$1\" -j\"$(nproc)\"\n}\nbuild build/asan\n")
        << "stopped: 'sh -c 'exit 2' build/asan -j\"$(nproc)\"' failed (status 2)"
        << "\"$1\"";
    QTest::newRow("a pipeline over two lines, named by its variables")
        << QByteArray("bench=/bin/false\nlog=/dev/null\n\"$bench\" \\\n    | tee -a \"$log\"\n")
        << "stopped: command 1 of 2 in '/bin/false | tee -a /dev/null' failed (status 1)"
        << "$bench";
    QTest::newRow("the last command of a pipeline")
        << QByteArray("printf 'a\\n' | grep -q b\n")
        << "stopped: command 2 of 2 in 'printf 'a\\n' | grep -q b' failed (status 1)"
        << "command 1 of 2";
}

// The message a failing step leaves names it as the user can read it.
void TestSetupScripts::stopNamesTheCommandThatFailed()
{
    QFETCH(QByteArray, steps);
    QFETCH(QString, said);
    QFETCH(QString, notSaid);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString bin = dir.filePath(QStringLiteral("bin"));
    const QString script = dir.filePath(QStringLiteral("steps.sh"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(writeAllInstalled(bin));
    // An entry script of its own, started as the commands are.
    QVERIFY(writeScript(script,
        "set -euo pipefail\nsource \"$ZELVA_SOURCE/scripts/lib/setup.sh\"\nzelva_prepare\n" + steps
            + "echo went on\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("ZELVA_SOURCE"), sourceRoot());

    const Run run = runBash(QStringLiteral("exec bash ") + script, env, dir.path());
    QVERIFY2(run.exitCode != 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(QStringLiteral("went on")), qPrintable(run.output));
    QVERIFY2(run.output.contains(script + QStringLiteral(": ") + said), qPrintable(run.output));
    QVERIFY2(!run.output.contains(notSaid), qPrintable(run.output));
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
        env, sourceRoot());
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
        sourceRoot());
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

void TestSetupScripts::startWithoutDisplayTellsWhatItSaved_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QString>("delay"); // seconds before the picture
    QTest::addColumn<QByteArray>("import");
    QTest::addColumn<QString>("failure"); // empty: the screenshot is saved

    // The program that stays up is pictured after a second; one that ends at
    // once must be seen ending however slowly it starts, so its picture would
    // come only after a minute.
    const QByteArray writes = R"(printf 'picture' >"$3")";
    QTest::newRow("the program stays up: saved") << staysUp << "1" << writes << "";
    QTest::newRow("the program exits 3 at once")
        << QByteArray("exit 3") << "60" << writes
        << "No screenshot: the program ended (status 3) before it was taken.";
    QTest::newRow("the program ends at once without an error")
        << QByteArray("exit 0") << "60" << writes
        << "No screenshot: the program ended (status 0) before it was taken.";
    QTest::newRow("import fails") << staysUp << "1"
                                  << QByteArray(
                                         "echo 'import: unable to open X server' >&2; exit 1")
                                  << "No screenshot: import failed (status 1).";
    QTest::newRow("import writes nothing")
        << staysUp << "1" << QByteArray("exit 0") << "No screenshot: import wrote nothing to ";
}

// Without a display the program runs under Xvfb, and the start says what it
// saved, or why nothing; the display is gone afterwards either way.
void TestSetupScripts::startWithoutDisplayTellsWhatItSaved()
{
    QFETCH(QByteArray, program);
    QFETCH(QString, delay);
    QFETCH(QByteArray, import);
    QFETCH(QString, failure);

    HeadlessStart start;
    QVERIFY(start.prepare(program, import));
    const Run run = runBash(start.script(), start.environment(delay), start.root);

    const QString saved = QStringLiteral("No display: ran under Xvfb and saved a screenshot to ");
    if (failure.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(saved + start.shot), qPrintable(run.output));
        QCOMPARE(TestFiles::readFile(start.shot), QByteArray("picture"));
    } else {
        QVERIFY2(run.exitCode != 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(failure), qPrintable(run.output));
        QVERIFY2(!run.output.contains(saved), qPrintable(run.output));
        QVERIFY2(!QFileInfo::exists(start.shot), qPrintable(run.output));
    }
    const QStringList left = killProcessesNaming(start.dir.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
}

void TestSetupScripts::signalWhileUnderXvfbLeavesNothingRunning_data()
{
    QTest::addColumn<bool>("ctrlC");
    QTest::newRow("Ctrl+C") << true;
    QTest::newRow("SIGTERM to the script") << false;
}

// Xvfb and the program run in the background, where Ctrl+C does not reach
// them: a signal while the program waits for its picture ends the start at
// once, and the program and the display with it.
void TestSetupScripts::signalWhileUnderXvfbLeavesNothingRunning()
{
    QFETCH(bool, ctrlC);

    HeadlessStart start;
    QVERIFY(start.prepare(staysUp, "exit 0"));
    QProcess shell;
    shell.setProcessEnvironment(start.environment(QStringLiteral("60")));
    shell.setWorkingDirectory(start.root);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own, as a command started from a terminal has.
    shell.setChildProcessModifier([] { ::setpgid(0, 0); });
    shell.start(QStringLiteral("bash"),
        { QStringLiteral("-c"), QStringLiteral("set -euo pipefail\n") + start.script() });
    QVERIFY(shell.waitForStarted());
    QDeadlineTimer deadline(60000);
    // The program's own process: the shell's command line names it too.
    while (processesNaming(start.program + QStringLiteral(" 60")).isEmpty()) {
        QVERIFY2(shell.state() == QProcess::Running && !deadline.hasExpired(),
            qPrintable(QString::fromLocal8Bit(shell.readAll())));
        shell.waitForFinished(20);
    }
    QVERIFY(!processesNaming(start.bin + QStringLiteral("/Xvfb")).isEmpty());
    if (ctrlC)
        ::kill(-static_cast<pid_t>(shell.processId()), SIGINT);
    else
        ::kill(static_cast<pid_t>(shell.processId()), SIGTERM);

    // Well before the picture's minute is up.
    QVERIFY2(shell.waitForFinished(30000), "the start did not end");
    const QString output = QString::fromLocal8Bit(shell.readAll());
    QVERIFY2(shell.exitStatus() == QProcess::NormalExit, qPrintable(output));
    QVERIFY2(shell.exitCode() == (ctrlC ? 130 : 143), qPrintable(output));
    const QStringList left = killProcessesNaming(start.dir.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n') + u'\n' + output));
}

// The demo's start runs under "||" (as here) or "if", where a failing step
// does not end the shell: the sample data's marker that cannot be written
// (a folder stands in its place) stops the start with a word, before the
// service is started on data that was never marked complete.
void TestSetupScripts::demoStepWithoutErrexitSaysWhatFailed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tools = dir.filePath(QStringLiteral("tools"));
    const QString demo = dir.filePath(QStringLiteral("demo"));
    QVERIFY(QDir().mkpath(tools));
    QVERIFY(QFile::link(toolsFolder() + QStringLiteral("/zelva-standin"),
        tools + QStringLiteral("/zelva-standin")));
    QVERIFY(writeScript(tools + QStringLiteral("/zelva-sampledata"), R"(mkdir -p "$1/.complete")"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("ZELVA_DEMO_BIN"), tools);
    env.insert(QStringLiteral("ZELVA_DEMO_DATABASE"), QStringLiteral("0"));
    const Run run = runBash(QStringLiteral("source \"$1/scripts/lib/demo.sh\"\n"
                                           "zelva_demo_start %1 || echo 'the start failed'\n"
                                           "zelva_demo_stop")
                                .arg(demo),
        env, dir.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("The demo could not start: could not write ") + demo
                 + QStringLiteral("/data.new/.complete.")),
        qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("the start failed")), qPrintable(run.output));
    QVERIFY2(!QFileInfo::exists(demo + QStringLiteral("/data")), qPrintable(run.output));
    const QStringList left = killProcessesNaming(dir.path());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestSetupScripts)
#include "tst_setupscripts.moc"
