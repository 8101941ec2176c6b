/*
 * Opens one MySQL session for the slide database on a named connection and runs statements through
 * one reused prepared query. open() registers the connection anew, passes the driver waits clamped
 * to between one second and the caller's bound, and keeps failure text with the password masked.
 * rows() prepares again only when the statement text changes and tells a client-library failure
 * from a server refusal. The destructor drops the query before closing and, for sessions on named
 * connections, removes the registration.
 */
#include "slidedatabase.h"

#include "settings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// A function-local static, so setDriverNameForTests can write through this reference before any
// session reads it.
QString &driverName()
{
    static QString name = QStringLiteral("QMYSQL");
    return name;
}

// Errors of the client library itself (2000 to 2999: no answer in time, a
// lost or broken connection), as against the server's refusals.
bool isClientError(const QSqlError &error)
{
    // A missing or non-numeric code reads as 0, which counts as no client error.
    const int code = error.nativeErrorCode().toInt();
    return code >= 2000 && code < 3000;
}

} // namespace

SlideDbSettings SlideDbSettings::current()
{
    SlideDbSettings s;
    s.driver = driverName();
    s.host = Settings::slideDbHost();
    s.user = Settings::slideDbUser();
    s.password = Settings::slideDbPassword();
    s.port = Settings::slideDbPort();
    s.socket = Settings::slideDbSocket();
    s.connectSeconds = Settings::slideDbConnectTimeout();
    s.readSeconds = Settings::slideDbReadTimeout();
    s.writeSeconds = Settings::slideDbWriteTimeout();
    return s;
}

// No bound below the settings is given here, so wait() only raises a zero or negative setting to
// one second.
SlideDatabase::SlideDatabase() : m_keepRegistration(true)
{
    open(QLatin1String(QSqlDatabase::defaultConnection), SlideDbSettings::current(),
        std::numeric_limits<int>::max());
    for (const QString &line : std::as_const(m_failure))
        qWarning("%s", qUtf8Printable(line));
}

SlideDatabase::SlideDatabase(
    const QString &connection, const SlideDbSettings &settings, int longestWaitSeconds)
{
    open(connection, settings, longestWaitSeconds);
}

void SlideDatabase::open(
    const QString &connection, const SlideDbSettings &settings, int longestWaitSeconds)
{
    m_connection = connection;
    // Dropping the closed registration left by the last session first keeps
    // the toolkit from warning about a duplicate connection every time.
    if (QSqlDatabase::contains(connection))
        QSqlDatabase::removeDatabase(connection);
    // The result is invalid when the driver cannot be loaded, and nothing else is set on it then.
    m_db = QSqlDatabase::addDatabase(settings.driver, connection);
    if (!m_db.isValid()) {
        m_failure << QStringLiteral("Failed to connect to driver");
        return;
    }
    m_db.setDatabaseName(QStringLiteral("rxtfp3"));
    m_db.setUserName(settings.user);
    m_db.setPassword(settings.password);
    m_db.setHostName(settings.host);
    if (settings.port > 0)
        m_db.setPort(settings.port);
    // Bounded waits: a server that accepts and never answers fails like an
    // unreachable one. Zero would mean no bound at all to the driver.
    const auto wait
        = [longestWaitSeconds](int setting) { return qMax(1, qMin(setting, longestWaitSeconds)); };
    // Example: a connect setting of 10 with longestWaitSeconds 3 gives 3; a setting of 0 gives 1.
    QStringList options {
        QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(wait(settings.connectSeconds)),
        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(wait(settings.readSeconds)),
        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(wait(settings.writeSeconds))
    };
    if (!settings.socket.isEmpty())
        options << QStringLiteral("UNIX_SOCKET=") + settings.socket;
    m_db.setConnectOptions(options.join(QLatin1Char(';')));
    // m_open stays false on failure, so rows() then returns nothing without touching the driver.
    m_open = m_db.open();
    if (!m_open) {
        const QSqlError error = m_db.lastError();
        // Both the driver's and the server's text are masked, since either may quote the password.
        m_failure << scrubbed(
            QStringLiteral("Failed to open RXT database: ") + error.driverText(), settings.password)
                  << scrubbed(error.databaseText(), settings.password);
    }
}

SlideDatabase::~SlideDatabase()
{
    // The query and the handle are released before removeDatabase, which expects nothing still
    // using the connection.
    m_query = QSqlQuery();
    if (m_db.isValid())
        m_db.close();
    m_db = QSqlDatabase();
    if (!m_keepRegistration)
        QSqlDatabase::removeDatabase(m_connection);
}

std::optional<QList<QStringList>> SlideDatabase::rows(
    const QString &sql, const QStringList &values, bool *lost, QString *error) const
{
    // When the session is not open, m_query is never prepared, its error code is empty, and *lost
    // comes out false.
    bool active = m_open && prepared(sql);
    if (active) {
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i).isNull() ? QStringLiteral("") : values.at(i));
        active = m_query.exec() && m_query.isActive();
    }
    if (lost)
        *lost = !active && isClientError(m_query.lastError());
    if (error)
        *error = active ? QString() : m_query.lastError().databaseText();
    if (!active)
        return std::nullopt;
    QList<QStringList> all;
    const int columns = m_query.record().count();
    while (m_query.next()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << m_query.value(i).toString();
        all << row;
    }
    // Frees the result set while keeping the preparation for the next call with the same text.
    m_query.finish();
    return all;
}

std::optional<QStringList> SlideDatabase::lastRow(
    const QString &sql, const QStringList &values, bool *lost) const
{
    // Example: three rows give the third. No rows and a failure both give nothing; only *lost
    // tells them apart.
    const auto all = rows(sql, values, lost);
    if (!all || all->isEmpty())
        return std::nullopt;
    return all->last();
}

bool SlideDatabase::prepared(const QString &sql) const
{
    // Same text skips preparing; the next bindValue calls replace the earlier values.
    if (sql == m_preparedSql)
        return true;
    // Cleared first, so a failed prepare never leaves a stale match for the next call.
    m_preparedSql.clear();
    m_query = QSqlQuery(m_db);
    if (!m_query.prepare(sql))
        return false;
    m_preparedSql = sql;
    return true;
}

QString SlideDatabase::scrubbed(QString text, const QString &secret)
{
    // An empty secret leaves the text as it is.
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("********"));
    return text;
}

void SlideDatabase::setDriverNameForTests(const QString &driver)
{
    // Only sessions built after this call see the new driver, through SlideDbSettings::current().
    driverName() = driver;
}
