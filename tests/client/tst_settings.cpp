/*
 * Checks the Settings getters: built-in defaults, values from the user's INI file, timeout bounds
 * held to a range, and the two passwords. The passwords come from environment variables or from a
 * secrets file, which is refused when others can read or write it, or when it is a folder, a FIFO
 * or too large. initTestCase moves home and the settings folder into a temporary folder before any
 * QSettings exists and records every console message. init clears the variables, the INI file, the
 * secrets file and the remembered secrets read.
 */
#include "settings.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <memory>

namespace {

using Getter = QString (*)();
using BoundGetter = int (*)();

// Every message the code under test writes, so a test can prove a secret
// never reached the console.
QStringList capturedMessages;
// Set once in initTestCase and put back in cleanupTestCase.
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedMessages << message;
    // Messages still go on to the earlier handler, so they also reach the usual output.
    if (previousHandler)
        previousHandler(type, context, message);
}

QSettings iniFile()
{
    // Same format, scope and names as the file the getters read, as valuesFromIniFile shows, so
    // values set here reach them.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelva"),
        QStringLiteral("Zelva 3-D"));
}

void writeSecretsFile(const QByteArray &content, QFile::Permissions permissions)
{
    QFile file(Settings::secretsFilePath());
    // Truncate, so shorter content leaves nothing of an earlier, longer file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    // Permissions are set after writing, so tests can give the file a wider mode than owner-only.
    QVERIFY(file.setPermissions(permissions));
}

// The 0600 mode, the only one these tests see the secrets file accepted with.
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

// Lets plain function pointers sit in QTest data columns.
Q_DECLARE_METATYPE(Getter)
Q_DECLARE_METATYPE(BoundGetter)

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void builtInDefaults_data();
    void builtInDefaults();
    void valuesFromIniFile_data();
    void valuesFromIniFile();
    void boundsInSeconds_data();
    void boundsInSeconds();

    void secretsFromEnvironment_data();
    void secretsFromEnvironment();
    void secretsFromOwnerOnlyFile_data();
    void secretsFromOwnerOnlyFile();
    void secretsFileReadableByOthersIsRefused_data();
    void secretsFileReadableByOthersIsRefused();
    void secretsPathThatIsAFolderSaysSo_data();
    void secretsPathThatIsAFolderSaysSo();
    void secretsFileSize_data();
    void secretsFileSize();
    void secretsPathThatIsAFifoIsRefusedWithoutWaiting();
    void secretsFileIsReadOnce();
    void missingSecretIsEmptyAndSilent();
    void secretsNeverReachTheIniFileOrTheConsole();

private:
    QTemporaryDir m_home;
};

void TestSettings::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Before the first QSettings: its user folder is fixed at first use.
    TestHome::useHome(m_home.path());
    TestHome::useSettingsFolder(m_home.filePath(QStringLiteral("config")));
    // Stops the suite if the secrets file would lie outside the temporary home.
    QVERIFY(Settings::secretsFilePath().startsWith(m_home.path() + QStringLiteral("/config/")));
    // The parent folder must exist before writeSecretsFile can open the file.
    QVERIFY(QDir().mkpath(QFileInfo(Settings::secretsFilePath()).absolutePath()));
    previousHandler = qInstallMessageHandler(capture);
}

void TestSettings::cleanupTestCase()
{
    qInstallMessageHandler(previousHandler);
}

void TestSettings::init()
{
    // Cleared so that file-based tests are not overridden by the environment.
    qunsetenv("ZELVA_LIST_PASSWORD");
    qunsetenv("ZELVA_DB_PASSWORD");
    QSettings ini = iniFile();
    // An empty INI file makes the getters fall back to their built-in values.
    ini.clear();
    ini.sync();
    QFile::remove(Settings::secretsFilePath());
    // QFile::remove does not remove a folder, so the one secretsPathThatIsAFolderSaysSo leaves
    // needs rmdir.
    QDir().rmdir(Settings::secretsFilePath());
    // Drops the remembered read, so the next getter reads the file afresh.
    Settings::forgetSecretsFileForTests();
    capturedMessages.clear();
}

void TestSettings::builtInDefaults_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default server host") << &Settings::defaultServerHost << "localhost";
    QTest::newRow("slide library web host") << &Settings::libraryWebHost << "localhost";
    QTest::newRow("slide-database host has none") << &Settings::slideDbHost << "";
    QTest::newRow("slide-database user") << &Settings::slideDbUser << "pallix";
}

void TestSettings::builtInDefaults()
{
    QFETCH(Getter, getter);
    QFETCH(QString, expected);
    QCOMPARE(getter(), expected);
}

void TestSettings::valuesFromIniFile_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::newRow("default server host") << &Settings::defaultServerHost << "server/defaultHost"
                                         << "tervo.example.org";
    QTest::newRow("slide library web host") << &Settings::libraryWebHost << "server/libraryWebHost"
                                            << "rxt.example.org:8080";
    QTest::newRow("slide-database host") << &Settings::slideDbHost << "database/host"
                                         << "db.lab";
    QTest::newRow("slide-database user") << &Settings::slideDbUser << "database/user"
                                         << "reader";
}

void TestSettings::valuesFromIniFile()
{
    QFETCH(Getter, getter);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    {
        QSettings ini = iniFile();
        ini.setValue(key, stored);
        ini.sync();
    }
    QCOMPARE(getter(), stored);
}

void TestSettings::boundsInSeconds_data()
{
    QTest::addColumn<BoundGetter>("getter");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("fallback");

    QTest::newRow("transfer inactivity")
        << &Settings::transferInactivityTimeout << "network/inactivityTimeout" << 60;
    QTest::newRow("database connect")
        << &Settings::slideDbConnectTimeout << "database/connectTimeout" << 5;
    QTest::newRow("database read") << &Settings::slideDbReadTimeout << "database/readTimeout" << 10;
    QTest::newRow("database write")
        << &Settings::slideDbWriteTimeout << "database/writeTimeout" << 10;
}

// Each bound is used in milliseconds: whatever the file holds, the getter's
// value times 1000 must fit an int (the sanitizers stop the suite if not).
void TestSettings::boundsInSeconds()
{
    QFETCH(BoundGetter, getter);
    QFETCH(QString, key);
    QFETCH(int, fallback);

    // Missing, zero, negative, non-numeric and empty values give the fallback. Values from 1 to
    // 86400 are kept. Anything above, including "3000000000", which does not fit an int, becomes
    // 86400.
    const QList<QPair<QVariant, int>> stored {
        { QVariant(), fallback },
        { 0, fallback },
        { -1, fallback },
        { INT_MIN, fallback },
        { QStringLiteral("ten"), fallback },
        { QStringLiteral(""), fallback },
        { 1, 1 },
        { 86400, 86400 },
        { 86401, 86400 },
        { 3000000, 86400 },
        { INT_MAX, 86400 },
        { QStringLiteral("3000000000"), 86400 },
    };
    for (const auto &[value, expected] : stored) {
        {
            QSettings ini = iniFile();
            // An invalid QVariant marks the case where the key is removed, to try a missing value.
            if (value.isValid())
                ini.setValue(key, value);
            else
                ini.remove(key);
            ini.sync();
        }
        const int seconds = getter();
        QVERIFY2(seconds == expected,
            qPrintable(QStringLiteral("%1 stored: got %2").arg(value.toString()).arg(seconds)));
        // The largest value allowed, 86400, is 86,400,000 ms, far under INT_MAX.
        QVERIFY(seconds <= INT_MAX / 1000);
    }
}

void TestSettings::secretsFromEnvironment_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QByteArray>("variable");
    QTest::newRow("list password") << &Settings::listPassword << QByteArray("ZELVA_LIST_PASSWORD");
    QTest::newRow("slide-database password")
        << &Settings::slideDbPassword << QByteArray("ZELVA_DB_PASSWORD");
}

void TestSettings::secretsFromEnvironment()
{
    QFETCH(Getter, getter);
    QFETCH(QByteArray, variable);
    // The environment wins over the file.
    writeSecretsFile("list_password=from-file\ndb_password=from-file\n", ownerOnly);
    // The space inside the value is kept.
    qputenv(variable.constData(), "s3cret env");
    QCOMPARE(getter(), QStringLiteral("s3cret env"));
}

void TestSettings::secretsFromOwnerOnlyFile_data()
{
    QTest::addColumn<Getter>("getter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("list password") << &Settings::listPassword << "list-pw";
    QTest::newRow("slide-database password") << &Settings::slideDbPassword << "db=pw";
}

void TestSettings::secretsFromOwnerOnlyFile()
{
    QFETCH(Getter, getter);
    QFETCH(QString, expected);
    // The line starting with # is skipped, blanks around = are dropped, and only the first =
    // splits, so db=pw keeps its second =.
    writeSecretsFile("# comment\nlist_password = list-pw\ndb_password=db=pw\n", ownerOnly);
    QCOMPARE(getter(), expected);
    // A good file gives no message at all.
    QVERIFY(capturedMessages.isEmpty());
}

void TestSettings::secretsFileReadableByOthersIsRefused_data()
{
    QTest::addColumn<int>("extraPermissions");
    QTest::newRow("readable by the group") << int(QFile::ReadGroup);
    QTest::newRow("readable by everyone") << int(QFile::ReadGroup | QFile::ReadOther);
    QTest::newRow("writable by others") << int(QFile::WriteOther);
}

void TestSettings::secretsFileReadableByOthersIsRefused()
{
    QFETCH(int, extraPermissions);
    writeSecretsFile("list_password=leaky\n",
        ownerOnly | QFile::Permissions(QFile::Permission(extraPermissions)));

    QString error;
    QCOMPARE(Settings::readSecretsFile(&error), QByteArray());
    QVERIFY2(error.contains(Settings::secretsFilePath()), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("chmod 600")), qPrintable(error));
    // The error names the path and the chmod remedy but not the file's content.
    QVERIFY(!error.contains(QStringLiteral("leaky")));

    // The getter refuses too, and says so on the console without the secret.
    QCOMPARE(Settings::listPassword(), QString());
    // One message, and it is the same text readSecretsFile gave.
    QCOMPARE(capturedMessages.size(), 1);
    QCOMPARE(capturedMessages.first(), error);
}

void TestSettings::secretsPathThatIsAFolderSaysSo_data()
{
    QTest::addColumn<int>("permissions");
    // Both modes give the folder message, so the kind of path is reported ahead of its
    // permissions.
    QTest::newRow("a folder others may enter") << int(ownerOnly | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QTest::newRow("a folder for its owner only") << int(ownerOnly | QFile::ExeOwner);
}

void TestSettings::secretsPathThatIsAFolderSaysSo()
{
    QFETCH(int, permissions);
    const QString path = Settings::secretsFilePath();
    QVERIFY(QDir().mkpath(path));
    QVERIFY(QFile::setPermissions(path, QFile::Permissions(QFile::Permission(permissions))));

    QString error;
    QCOMPARE(Settings::readSecretsFile(&error), QByteArray());
    QCOMPARE(error,
        QStringLiteral("Refusing the secrets file ") + path
            + QStringLiteral(": it is a folder, not a file."));
    QCOMPARE(Settings::listPassword(), QString());
    QCOMPARE(capturedMessages, QStringList { error });
}

void TestSettings::secretsFileSize_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("taken");

    // MaxSecretsFileSize is 65536, the limit the refusal text names; a file of exactly that size
    // is still taken.
    QTest::newRow("a line and comments up to the limit") << Settings::MaxSecretsFileSize << true;
    QTest::newRow("one byte over the limit") << Settings::MaxSecretsFileSize + 1 << false;
    QTest::newRow("a gigabyte") << (qint64(1) << 30) << false;
}

// The secret stands first; comment lines, or (for the gigabyte) a sparse
// tail of zero bytes, make up the size. A refused file is never read.
void TestSettings::secretsFileSize()
{
    QFETCH(qint64, size);
    QFETCH(bool, taken);
    QByteArray content("list_password=sized\n");
    // Sizes up to twice the limit are written in full; the gigabyte comes from resizing the short
    // file.
    if (size <= 2 * Settings::MaxSecretsFileSize) {
        while (content.size() < size)
            content += QByteArray(qMin<qint64>(79, size - content.size() - 1), '#') + '\n';
        // Only shortens the content when size is below the 20-byte secret line.
        content.truncate(size);
        writeSecretsFile(content, ownerOnly);
    } else {
        writeSecretsFile(content, ownerOnly);
        QVERIFY(QFile::resize(Settings::secretsFilePath(), size));
    }
    // Confirms the file on disk has exactly the size under test.
    QCOMPARE(QFileInfo(Settings::secretsFilePath()).size(), size);

    QString error;
    QCOMPARE(Settings::readSecretsFile(&error), taken ? content : QByteArray());
    if (taken) {
        QCOMPARE(error, QString());
    } else {
        QCOMPARE(error,
            QStringLiteral("Refusing the secrets file %1: it is larger than 65536 bytes, more "
                           "than any secrets file holds.")
                .arg(Settings::secretsFilePath()));
    }
    QCOMPARE(Settings::listPassword(), taken ? QStringLiteral("sized") : QString());
    QCOMPARE(capturedMessages, taken ? QStringList() : QStringList { error });
}

// A FIFO under the secrets path would hold start-up until something wrote
// to it. The first secret needed reads the file on a thread of its own; if it
// waits, a writer lets it go and the test fails instead of hanging.
void TestSettings::secretsPathThatIsAFifoIsRefusedWithoutWaiting()
{
    const QString path = Settings::secretsFilePath();
    // Mode 0600, so only the file's type can cause the refusal.
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

    QString value = QStringLiteral("unchanged");
    // The getter runs on its own thread, so a block in opening or reading stalls only that thread.
    std::unique_ptr<QThread> reader(QThread::create([&] { value = Settings::listPassword(); }));
    reader->start();
    const bool returned = reader->wait(QDeadlineTimer(20000));
    if (!returned) {
        // A reader stuck on the FIFO is freed once a writer opens and closes it; without a waiting
        // reader the non-blocking open fails, hence the check before close.
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        reader->wait();
    }
    // Removed before the checks, so a failing check leaves no FIFO for the next test.
    QFile::remove(path);
    QVERIFY2(returned, "reading the secrets file waited for a writer");
    QCOMPARE(value, QString());
    QCOMPARE(capturedMessages,
        QStringList {
            QStringLiteral("Refusing the secrets file %1: it is not a regular file.").arg(path) });
}

// The look-ups of a job list ask for the slide-database password once per
// row: the file is read at the first secret needed and never again.
void TestSettings::secretsFileIsReadOnce()
{
    writeSecretsFile("list_password=first\n", ownerOnly);
    QCOMPARE(Settings::listPassword(), QStringLiteral("first"));

    writeSecretsFile("list_password=second\ndb_password=later\n", ownerOnly);
    // Still "first": the rewritten file is not read again.
    QCOMPARE(Settings::listPassword(), QStringLiteral("first"));
    // Empty because the remembered first read holds no db_password.
    QCOMPARE(Settings::slideDbPassword(), QString());
    // Read afresh, the file holds the new lines.
    QCOMPARE(Settings::readSecretsFile(), QByteArray("list_password=second\ndb_password=later\n"));

    // A refusal is kept the same way, and warned about once.
    Settings::forgetSecretsFileForTests();
    // Others may read the file, so it is refused.
    writeSecretsFile("list_password=leaky\n", ownerOnly | QFile::ReadOther);
    QCOMPARE(Settings::listPassword(), QString());
    // Making the file owner-only again changes nothing; the refusal is kept until forgotten.
    QVERIFY(QFile::setPermissions(Settings::secretsFilePath(), ownerOnly));
    QCOMPARE(Settings::listPassword(), QString());
    QCOMPARE(Settings::slideDbPassword(), QString());
    // Three getter calls, one warning.
    QCOMPARE(capturedMessages.size(), 1);
}

void TestSettings::missingSecretIsEmptyAndSilent()
{
    // With no file at all, the secret is empty and no message is written.
    QCOMPARE(Settings::listPassword(), QString());
    writeSecretsFile("db_password=only-this\n", ownerOnly);
    // Forgotten, so the new file is read.
    Settings::forgetSecretsFileForTests();
    // A file without list_password gives an empty value, again with no message.
    QCOMPARE(Settings::listPassword(), QString());
    QVERIFY(capturedMessages.isEmpty());
}

void TestSettings::secretsNeverReachTheIniFileOrTheConsole()
{
    // One secret from each source, each containing "secret", so the searches below catch either
    // one.
    qputenv("ZELVA_LIST_PASSWORD", "env-list-secret");
    writeSecretsFile("db_password=file-db-secret\n", ownerOnly);
    {
        QSettings ini = iniFile();
        ini.setValue(QStringLiteral("server/defaultHost"), QStringLiteral("tervo.example.org"));
        ini.sync();
    }
    QCOMPARE(Settings::listPassword(), QStringLiteral("env-list-secret"));
    QCOMPARE(Settings::slideDbPassword(), QStringLiteral("file-db-secret"));
    QCOMPARE(Settings::defaultServerHost(), QStringLiteral("tervo.example.org"));
    // Syncs so whatever the getters may have written to the INI file is on disk before it is read
    // raw.
    iniFile().sync();

    // The raw file is read directly, not through QSettings.
    QFile ini(iniFile().fileName());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    QVERIFY(stored.contains("tervo.example.org"));
    QVERIFY(!stored.contains("secret"));
    for (const QString &message : std::as_const(capturedMessages))
        QVERIFY2(!message.contains(QStringLiteral("secret")), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
