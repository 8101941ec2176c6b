// The program as its user starts it: the built zelva3d on a display of the
// test's own (Xvfb), with a home of its own. Its main window appears with
// its caption and welcome line; the close button, played by a small X client,
// ends the program with status 0; and nothing it started is left running.
// What the window shows is read through a plugin the program loads with the
// toolkit's standard -plugin option, so the program runs unchanged.

#include "mainwindowtest.h"
#include "runningprocesses.h"
#include "standinservice.h"
#include "xclient.h"
#include "xvfbdisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

const QString caption = QStringLiteral("Zelva 3-D 1.7");

// Generous: the sanitized build on a busy machine starts slowly.
constexpr int startBound = 120000;

QString reportOf(const QString &file)
{
    QFile report(file);
    return report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll()) : QString();
}

// The environment of everything the test starts: the test's home, the X
// platform on the test's display, and the plugin folder of the test's own.
QProcessEnvironment programEnvironment(const QTemporaryDir &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ZELVA_TEST_PLUGIN_DIR));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
    // A session bus of the home's own that is not there: without an address
    // the D-Bus library would try to launch one for the display.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        QStringLiteral("unix:path=") + home.filePath(QStringLiteral("runtime/bus")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    return env;
}

} // namespace

class TestEntryPoint : public QObject {
    Q_OBJECT

private slots:
    void closingTheMainWindowEndsTheProgram();
};

void TestEntryPoint::closingTheMainWindowEndsTheProgram()
{
    QTemporaryDir home;
    StandinService service;
    QVERIFY(service.isRunning());
    // The current version: the start offers no download.
    QVERIFY(service.put(QStringLiteral("version.txt"), caption.toUtf8()));
    QVERIFY(MainWindowTest::prepareHome(home, service.host(), "list"));
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
    QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QProcessEnvironment env = programEnvironment(home);

    XvfbDisplay display(env);
    QVERIFY2(display.start(), qPrintable(display.failure()));
    QProcessEnvironment onDisplay = env;
    onDisplay.insert(QStringLiteral("DISPLAY"), display.name());

    const QString reportFile = home.filePath(QStringLiteral("windows"));
    QProcess program;
    program.setProcessEnvironment(onDisplay);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(ZELVA_PROGRAM),
        { QStringLiteral("-plugin"), QStringLiteral("zelvawindowreport:") + reportFile });
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));

    // The main window alone is shown; the analysis window and the slide
    // information dialog that it makes at start-up stay hidden.
    const QString shown = caption + QStringLiteral("\tWelcome to ") + caption + u'\n';
    QTRY_VERIFY_WITH_TIMEOUT(
        reportOf(reportFile) == shown || program.state() != QProcess::Running, startBound);
    QCOMPARE(reportOf(reportFile), shown);
    QTRY_COMPARE_WITH_TIMEOUT(
        service.requestTargets().count(QStringLiteral("/cgi-bin/vorsk?f=zelvaversion")), 1,
        startBound);

    // What the last check looks for: the program and the display server.
    const QByteArray homeEntry = "HOME=" + QFile::encodeName(home.path());
    const QStringList running = RunningProcesses::withEnvironmentEntry(homeEntry);
    const auto listed = [&running](qint64 pid) {
        const QString number = QString::number(pid) + u' ';
        return std::any_of(running.begin(), running.end(),
            [&number](const QString &process) { return process.startsWith(number); });
    };
    QVERIFY2(listed(program.processId()) && listed(display.processId()),
        qPrintable(running.join(u'\n')));

    XClient windowManager(display.name());
    QVERIFY(windowManager.isConnected());
    quint32 window = 0;
    QTRY_VERIFY_WITH_TIMEOUT((window = windowManager.windowNamed(caption)) != 0, startBound);
    QVERIFY(windowManager.askToClose(window));

    QVERIFY2(program.waitForFinished(startBound), "the program runs on after its window closed");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    QVERIFY(display.stop());
    QCOMPARE(RunningProcesses::withEnvironmentEntry(homeEntry), QStringList());
}

QTEST_GUILESS_MAIN(TestEntryPoint)
#include "tst_entrypoint.moc"
