#include "testhome.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTcpServer>

namespace TestHome {

void useSettingsFolder(const QString &folder)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
}

void useHome(const QString &folder)
{
    qputenv("HOME", QFile::encodeName(folder));
}

bool storeLocation(const QString &home, const QString &location)
{
    return TestFiles::writeFile(
        QDir(home).filePath(QStringLiteral(".veloriaprefs")), QFile::encodeName(location));
}

bool setSetting(const QString &key, const QVariant &value)
{
    // The program reads its settings through a QSettings of its own on the
    // same file; in one process both see the change at once.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelva"),
        QStringLiteral("Zelva 3-D"));
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool setDefaultHost(const QString &host)
{
    return setSetting(QStringLiteral("server/defaultHost"), host);
}

bool setSilentDefaultHost(QTcpServer &silent)
{
    return silent.listen(QHostAddress::LocalHost)
        && setDefaultHost(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
}

} // namespace TestHome
