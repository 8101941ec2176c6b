#include "slidedatabase.h"

#include "settings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

QString &driverName()
{
    static QString name = QStringLiteral("QMYSQL");
    return name;
}

void warn(const QString &text)
{
    qWarning("%s", qUtf8Printable(text));
}

} // namespace

SlideDatabase::SlideDatabase()
{
    // Dropping the closed registration left by the last look-up first keeps
    // the toolkit from warning about a duplicate connection every time.
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    m_db = QSqlDatabase::addDatabase(driverName(), name);
    if (!m_db.isValid()) {
        warn(QStringLiteral("Failed to connect to driver"));
        return;
    }
    const QString password = Settings::slideDbPassword();
    m_db.setDatabaseName(QStringLiteral("rxtfp3"));
    m_db.setUserName(Settings::slideDbUser());
    m_db.setPassword(password);
    m_db.setHostName(Settings::slideDbHost());
    if (Settings::slideDbPort() > 0)
        m_db.setPort(Settings::slideDbPort());
    // Bounded waits: a server that accepts and never answers fails the
    // look-up like an unreachable one instead of freezing the program.
    QStringList options {
        QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(Settings::slideDbConnectTimeout()),
        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(Settings::slideDbReadTimeout()),
        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(Settings::slideDbWriteTimeout())
    };
    if (!Settings::slideDbSocket().isEmpty())
        options << QStringLiteral("UNIX_SOCKET=") + Settings::slideDbSocket();
    m_db.setConnectOptions(options.join(QLatin1Char(';')));
    m_open = m_db.open();
    if (!m_open) {
        const QSqlError error = m_db.lastError();
        warn(scrubbed(
            QStringLiteral("Failed to open RXT database: ") + error.driverText(), password));
        warn(scrubbed(error.databaseText(), password));
    }
}

SlideDatabase::~SlideDatabase()
{
    if (m_db.isValid())
        m_db.close();
}

std::optional<QStringList> SlideDatabase::lastRow(
    const QString &sql, const QStringList &values) const
{
    std::optional<QStringList> last;
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        return last;
    for (const QString &value : values)
        query.addBindValue(value.isNull() ? QStringLiteral("") : value);
    if (!query.exec() || !query.isActive())
        return last;
    const int columns = query.record().count();
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << query.value(i).toString();
        last = row;
    }
    return last;
}

QString SlideDatabase::scrubbed(QString text, const QString &secret)
{
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("********"));
    return text;
}

void SlideDatabase::setDriverNameForTests(const QString &driver)
{
    driverName() = driver;
}
