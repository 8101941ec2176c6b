#pragma once

// What the suites of the project's scripts share: the scripts run in bash as
// the commands run them, small stand-in tools on the PATH, a copy of the
// scripts whose build folder is the test's own, and the processes a run left.

#include "runningprocesses.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <signal.h>

namespace ScriptShell {

inline QString sourceRoot()
{
    return QDir(QStringLiteral(ZELVA_TEST_DATA_DIR "/../..")).absolutePath();
}

// The demo's tools are built beside the program, one folder above the suites.
inline QString toolsFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
}

struct Run {
    int exitCode = -1;
    QString output; // standard output and error, interleaved
};

// Runs script in bash as the entry scripts do, with env's changes; $1 is the
// source root.
inline Run runBash(const QString &script, const QProcessEnvironment &env, const QString &workDir,
    int timeoutMs = 240000)
{
    QProcess shell;
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(workDir);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("bash"),
        { QStringLiteral("-c"), QStringLiteral("set -euo pipefail\n") + script,
            QStringLiteral("script"), sourceRoot() });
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

inline bool writeScript(const QString &path, const QByteArray &body)
{
    return TestFiles::writeFile(path, "#!/usr/bin/env bash\n" + body)
        && QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A package list in which every package of the project is installed.
inline bool writeAllInstalled(const QString &bin)
{
    return writeScript(bin + QStringLiteral("/dpkg-query"),
        R"(shift 2; for p in "$@"; do echo "install ok installed $p"; done)");
}

// A copy of the project's scripts (and the slide database's seed) in root, so
// that what a command makes in its build folder lands in root/build.
inline bool copyScripts(const QString &root)
{
    const QString script
        = QStringLiteral("mkdir -p \"$2/tests/support\" && cp -R \"$1/scripts\" \"$2/\" "
                         "&& cp \"$1/tests/support/rxtfp3-seed.sql\" \"$2/tests/support/\"");
    QProcess copy;
    copy.start(QStringLiteral("bash"),
        { QStringLiteral("-c"), script, QStringLiteral("copy"), sourceRoot(), root });
    return copy.waitForFinished(60000) && copy.exitStatus() == QProcess::NormalExit
        && copy.exitCode() == 0;
}

// The processes whose command line names text, as "pid command line".
inline QStringList processesNaming(const QString &text)
{
    return RunningProcesses::withCommandLineContaining(text.toLocal8Bit());
}

// Kills what a failed run left naming text, so that a failure leaves nothing
// running; returns what it found.
inline QStringList killProcessesNaming(const QString &text)
{
    const QStringList left = processesNaming(text);
    for (const QString &process : left)
        ::kill(process.section(u' ', 0, 0).toInt(), SIGKILL);
    return left;
}

} // namespace ScriptShell
