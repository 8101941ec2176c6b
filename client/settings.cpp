#include "settings.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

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

// A bound in seconds; one that is missing, unreadable or not positive takes its default.
int seconds(const char *key, int fallback)
{
    bool ok = false;
    const int value = store().value(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

QString secret(const char *envName, const char *fileKey)
{
    const QByteArray fromEnv = qgetenv(envName);
    if (!fromEnv.isEmpty())
        return QString::fromUtf8(fromEnv);
    QString error;
    const QString fromFile = Settings::readSecret(QLatin1String(fileKey), &error);
    if (!error.isEmpty())
        qWarning().noquote() << error;
    return fromFile;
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

QString readSecret(const QString &key, QString *error)
{
    const QString path = secretsFilePath();
    QFile file(path);
    if (!file.exists())
        return QString();
    if (QFileInfo(path).isDir()) {
        if (error)
            *error = QStringLiteral("Refusing the secrets file %1: it is a folder, not a file.")
                         .arg(path);
        return QString();
    }
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (file.permissions() & others) {
        if (error)
            *error = QStringLiteral("Refusing the secrets file %1: it may be read by others "
                                    "(run chmod 600 on it).")
                         .arg(path);
        return QString();
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("Cannot read the secrets file %1.").arg(path);
        return QString();
    }
    return secretIn(file, key);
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
