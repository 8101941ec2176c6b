// The demo's start as scripts/run.sh makes it (scripts/lib/demo.sh), twice
// over one folder: what the user did in between, a downloaded stack, a saved
// image and a setting of their own, is there at the second start, the main
// window lists the stack, and only the service's address follows the new run.
// Forgetting the demo starts it afresh.

#include "mainwindowtest.h"
#include "scriptshell.h"
#include "testfiles.h"
#include "testhome.h"
#include "veloriawin.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using ScriptShell::sourceRoot;
using ScriptShell::toolsFolder;

namespace {

// The demo script in a shell of its own: started, it keeps the stand-in
// service running until stopped. The slide database is left out; its
// settings follow the run like the service's.
class DemoShell {
public:
    bool start(const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZELVA_DEMO_BIN"), toolsFolder());
        env.insert(QStringLiteral("ZELVA_DEMO_DATABASE"), QStringLiteral("0"));
        m_shell.setProcessEnvironment(env);
        m_shell.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_shell.start(QStringLiteral("bash"),
            { QStringLiteral("-c"),
                QStringLiteral("source \"$1/scripts/lib/demo.sh\" && zelva_demo_start \"$2\" >&2 "
                               "|| exit 1\n"
                               "printf '%s\\n%s\\n' \"$HOME\" \"$ZELVA_DEMO_PORT\"\n"
                               "read -r _\n"
                               "zelva_demo_stop"),
                QStringLiteral("demo"), sourceRoot(), folder });
        // HOME and the port, once the demo is up. Generous: the first start
        // writes the sample data.
        QStringList lines;
        while (lines.size() < 2) {
            if (m_shell.canReadLine())
                lines << QString::fromLocal8Bit(m_shell.readLine()).trimmed();
            else if (!m_shell.waitForReadyRead(240000))
                return false;
        }
        home = lines.at(0);
        port = lines.at(1);
        return !home.isEmpty() && !port.isEmpty();
    }

    bool stop()
    {
        m_shell.write("\n");
        m_shell.closeWriteChannel();
        return m_shell.waitForFinished(60000) && m_shell.exitCode() == 0;
    }

    QString home;
    QString port;

private:
    QProcess m_shell;
};

bool forgetDemo(const QString &folder)
{
    return QProcess::execute(QStringLiteral("bash"),
               { QStringLiteral("-c"),
                   QStringLiteral("source \"$1/scripts/lib/demo.sh\" && zelva_demo_forget \"$2\""),
                   QStringLiteral("demo"), sourceRoot(), folder })
        == 0;
}

QString settingsFile(const QString &home)
{
    return home + QStringLiteral("/.config/Zelva/Zelva 3-D.ini");
}

QByteArray jpegBytes()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

class TestDemoHome : public QObject {
    Q_OBJECT

private slots:
    void secondStartKeepsWhatTheUserDid();
    void forgettingStartsAfresh();

private:
    QTemporaryDir m_demo;
    QString m_home;
    QString m_stack;
    QString m_location;
};

void TestDemoHome::secondStartKeepsWhatTheUserDid()
{
    QVERIFY(m_demo.isValid());
    QVERIFY2(QFileInfo(toolsFolder() + QStringLiteral("/zelva-standin")).isExecutable(),
        qPrintable(toolsFolder()));

    DemoShell first;
    QVERIFY(first.start(m_demo.path()));
    m_home = first.home;
    QVERIFY(first.stop());

    // What a download and "Save Entire Stack" leave in the home folder, and a
    // setting of the user's own.
    m_location
        = QString::fromLocal8Bit(TestFiles::readFile(m_home + QStringLiteral("/.veloriaprefs")));
    QVERIFY(QFileInfo(m_location + QStringLiteral("/stacks")).isDir());
    m_stack = QString::fromLatin1(
        TestFiles::readFile(m_demo.filePath(QStringLiteral("data/jobs/HIPPO1/stacks.txt"))))
                  .section(u'\n', 0, 0);
    QVERIFY(!m_stack.isEmpty());
    const QByteArray stackFile
        = TestFiles::readFile(m_demo.filePath(QStringLiteral("data/stacks/") + m_stack));
    const QByteArray jobsFile = "*HIPPO1\n" + m_stack.toLatin1() + "\n;";
    const QString saved
        = m_location + QStringLiteral("/jpgs/") + m_stack + QStringLiteral("/1.jpg");
    const QByteArray image = jpegBytes();
    QVERIFY(TestFiles::writeFile(m_location + QStringLiteral("/stacks/") + m_stack, stackFile));
    QVERIFY(TestFiles::writeFile(m_home + QStringLiteral("/.localjobs"), jobsFile));
    QVERIFY(TestFiles::writeFile(m_home + QStringLiteral("/.jpgprefs"), m_location.toLatin1()));
    QVERIFY(QDir().mkpath(QFileInfo(saved).absolutePath()));
    QVERIFY(TestFiles::writeFile(saved, image));
    {
        QSettings settings(settingsFile(m_home), QSettings::IniFormat);
        settings.setValue(QStringLiteral("network/inactivityTimeout"), 120);
    }
    const QDateTime dataMade
        = QFileInfo(m_demo.filePath(QStringLiteral("data/jobs.txt"))).lastModified();

    DemoShell second;
    QVERIFY(second.start(m_demo.path()));
    QCOMPARE(second.home, m_home);
    QCOMPARE(TestFiles::readFile(m_home + QStringLiteral("/.localjobs")), jobsFile);
    QCOMPARE(TestFiles::readFile(m_location + QStringLiteral("/stacks/") + m_stack), stackFile);
    QCOMPARE(TestFiles::readFile(m_home + QStringLiteral("/.jpgprefs")), m_location.toLatin1());
    QCOMPARE(TestFiles::readFile(saved), image);
    // The maker did not change, so the data was not made again.
    QCOMPARE(QFileInfo(m_demo.filePath(QStringLiteral("data/jobs.txt"))).lastModified(), dataMade);
    {
        const QString service = QStringLiteral("127.0.0.1:") + second.port;
        QSettings settings(settingsFile(m_home), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("server/defaultHost")).toString(), service);
        QCOMPARE(settings.value(QStringLiteral("server/libraryWebHost")).toString(), service);
        QCOMPARE(settings.value(QStringLiteral("network/inactivityTimeout")).toInt(), 120);
        QVERIFY(!settings.contains(QStringLiteral("database/socket")));
    }

    // The program, started in that home, lists the downloaded stack.
    TestHome::useHome(m_home);
    TestHome::useSettingsFolder(m_home + QStringLiteral("/.config"));
    {
        VeloriaWin window;
        QCOMPARE(MainWindowTest::localListLines(window),
            QStringList({ QStringLiteral("HIPPO1"), QStringLiteral("  ") + m_stack }));
    }
    QVERIFY(second.stop());
}

void TestDemoHome::forgettingStartsAfresh()
{
    QVERIFY(!m_home.isEmpty());
    QVERIFY(forgetDemo(m_demo.path()));
    DemoShell fresh;
    QVERIFY(fresh.start(m_demo.path()));
    QCOMPARE(fresh.home, m_home);
    QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/.localjobs")));
    QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/.jpgprefs")));
    QVERIFY(QDir(m_location + QStringLiteral("/stacks")).isEmpty());
    QVERIFY(!QFileInfo::exists(m_location + QStringLiteral("/jpgs")));
    QSettings settings(settingsFile(m_home), QSettings::IniFormat);
    QVERIFY(!settings.contains(QStringLiteral("network/inactivityTimeout")));
    QCOMPARE(settings.value(QStringLiteral("server/defaultHost")).toString(),
        QStringLiteral("127.0.0.1:") + fresh.port);
    QVERIFY(fresh.stop());
}

// The main window needs widgets.
QTEST_MAIN(TestDemoHome)
#include "tst_demohome.moc"
