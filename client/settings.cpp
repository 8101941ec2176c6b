#include "settings.h"

#include "regularfile.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

namespace {

QSettings &store()
{
    static QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelva"),
        QStringLiteral("Zelva 3-D"));
    return settings;
}

QString value(const char *key, const QString &fallback)
{
    return store().value(QLatin1String(key), fallback).toString();
}

// A bound in seconds; one that is missing, unreadable or not positive takes
// its default, and none is longer than a day, so it fits an int in milliseconds.
int seconds(const char *key, int fallback)
{
    bool ok = false;
    const qlonglong value = store().value(QLatin1String(key)).toLongLong(&ok);
    if (!ok || value < 1)
        return fallback;
    return int(qMin<qlonglong>(value, Settings::MaxBoundSeconds));
}

// What the getters have of the secrets file: read at the first need and kept,
// so a look-up per job list row does not read the file again.
struct SecretsFileReading {
    bool done = false;
    QByteArray text;
};

SecretsFileReading &secretsFileReading()
{
    static SecretsFileReading reading;
    return reading;
}

QString secret(const char *envName, const char *fileKey)
{
    const QByteArray fromEnv = qgetenv(envName);
    if (!fromEnv.isEmpty())
        return QString::fromUtf8(fromEnv);
    SecretsFileReading &reading = secretsFileReading();
    if (!reading.done) {
        QString error;
        reading.text = Settings::readSecretsFile(&error);
        reading.done = true;
        if (!error.isEmpty())
            qWarning().noquote() << error;
    }
    QBuffer lines(&reading.text);
    lines.open(QIODevice::ReadOnly | QIODevice::Text);
    return Settings::secretIn(lines, QLatin1String(fileKey));
}

QString refusal(const QString &path, const QString &why)
{
    return QStringLiteral("Refusing the secrets file %1: %2.").arg(path, why);
}

QString tooLarge()
{
    return QStringLiteral("it is larger than %1 bytes, more than any secrets file holds")
        .arg(Settings::MaxSecretsFileSize);
}

} // namespace

namespace Settings {

QString defaultServerHost()
{
    return value("server/defaultHost", QStringLiteral("localhost"));
}
QString libraryWebHost()
{
    return value("server/libraryWebHost", QStringLiteral("localhost"));
}
QString slideDbHost()
{
    return value("database/host", QString());
}
QString slideDbUser()
{
    return value("database/user", QStringLiteral("pallix"));
}
int slideDbPort()
{
    return store().value(QStringLiteral("database/port"), 0).toInt();
}
QString slideDbSocket()
{
    return value("database/socket", QString());
}
int slideDbConnectTimeout()
{
    return seconds("database/connectTimeout", 5);
}
int slideDbReadTimeout()
{
    return seconds("database/readTimeout", 10);
}
int slideDbWriteTimeout()
{
    return seconds("database/writeTimeout", 10);
}
int transferInactivityTimeout()
{
    return seconds("network/inactivityTimeout", 60);
}

QString listPassword()
{
    return secret("ZELVA_LIST_PASSWORD", "list_password");
}
QString slideDbPassword()
{
    return secret("ZELVA_DB_PASSWORD", "db_password");
}

QString secretsFilePath()
{
    return QFileInfo(store().fileName()).absolutePath() + QStringLiteral("/secrets");
}

QByteArray readSecretsFile(QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    const QString path = secretsFilePath();
    const QFileInfo info(path);
    if (!info.exists())
        return QByteArray();
    if (info.isDir())
        return fail(refusal(path, QStringLiteral("it is a folder, not a file")));
    if (info.size() > MaxSecretsFileSize)
        return fail(refusal(path, tooLarge()));
    // A FIFO under the name cannot make the program wait for a writer, and
    // only a regular file is taken.
    QFile file;
    QString problem;
    if (!RegularFile::openForReading(file, path, &problem))
        return fail(problem.isEmpty() ? QStringLiteral("Cannot read the secrets file %1.").arg(path)
                                      : refusal(path, problem));
    // Checked on the file that was opened, not on whatever the name points to now.
    struct stat status { };
    if (::fstat(file.handle(), &status) != 0)
        return fail(QStringLiteral("Cannot read the secrets file %1.").arg(path));
    if (status.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH))
        return fail(
            refusal(path, QStringLiteral("it may be read by others (run chmod 600 on it)")));
    // The file may have grown since it was measured: never more than the limit is read.
    const QByteArray text = file.read(MaxSecretsFileSize + 1);
    if (text.size() > MaxSecretsFileSize)
        return fail(refusal(path, tooLarge()));
    return text;
}

void forgetSecretsFileForTests()
{
    secretsFileReading() = SecretsFileReading();
}

QString secretIn(QIODevice &lines, const QString &key)
{
    while (!lines.atEnd()) {
        const QString line = QString::fromUtf8(lines.readLine()).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

} // namespace Settings
