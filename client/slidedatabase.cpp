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

// Errors of the client library itself (2000 to 2999: no answer in time, a
// lost or broken connection), as against the server's refusals.
bool isClientError(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    return code >= 2000 && code < 3000;
}

} // namespace

SlideDatabase::SlideDatabase(int longestWaitSeconds)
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
    // look-up like an unreachable one instead of freezing the program. Zero
    // would mean no bound at all to the driver.
    const auto wait
        = [longestWaitSeconds](int setting) { return qMax(1, qMin(setting, longestWaitSeconds)); };
    QStringList options {
        QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(wait(Settings::slideDbConnectTimeout())),
        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(wait(Settings::slideDbReadTimeout())),
        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(wait(Settings::slideDbWriteTimeout()))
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
    m_query = QSqlQuery();
    if (m_db.isValid())
        m_db.close();
}

std::optional<QStringList> SlideDatabase::lastRow(
    const QString &sql, const QStringList &values, bool *lost) const
{
    std::optional<QStringList> last;
    bool active = prepared(sql);
    if (active) {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i).isNull() ? QStringLiteral("") : values.at(i));
        active = m_query.exec() && m_query.isActive();
    }
    if (lost)
        *lost = !active && isClientError(m_query.lastError());
    if (!active)
        return last;
    const int columns = m_query.record().count();
    while (m_query.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << m_query.value(i).toString();
        last = row;
    }
    m_query.finish();
    return last;
}

bool SlideDatabase::prepared(const QString &sql) const
{
    if (sql == m_preparedSql)
        return true;
    m_preparedSql.clear();
    m_query = QSqlQuery(m_db);
    if (!m_query.prepare(sql))
        return false;
    m_preparedSql = sql;
    return true;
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
