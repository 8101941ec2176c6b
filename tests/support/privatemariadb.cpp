/*
 * Connects tests to a private MariaDB server described by environment variables, writes the
 * program's database route settings, and captures console messages. At construction,
 * PrivateMariaDb opens its own uniquely named QMYSQL connection through the server's socket and
 * records either that the server is available or the reason it is not. exec, addSlide and
 * removeSlides run on that connection, while lockSlideTable opens a second connection that lives
 * as long as the lock. ConsoleCapture installs a message handler that appends to one mutex-guarded
 * list at namespace scope, and it restores the earlier handler when destroyed.
 */
#include "privatemariadb.h"

#include "slidedatabase.h"
#include "testhome.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString env(const char *name)
{
    return QString::fromUtf8(qgetenv(name));
}

void writeRoute(const QString &host, int port, const QString &socket)
{
    TestHome::setSetting(QStringLiteral("database/host"), host);
    // A port of zero or less, or an empty socket, is stored as an invalid QVariant, which leaves
    // that setting empty. pointAtSocket passes port 0, so only the socket route is written.
    TestHome::setSetting(QStringLiteral("database/port"), port > 0 ? QVariant(port) : QVariant());
    TestHome::setSetting(
        QStringLiteral("database/socket"), socket.isEmpty() ? QVariant() : QVariant(socket));
}

} // namespace

PrivateMariaDb::PrivateMariaDb()
    : m_socket(env("ZELVA_TEST_DB_SOCKET")), m_port(env("ZELVA_TEST_DB_PORT").toInt()),
      m_user(env("ZELVA_TEST_DB_USER")), m_password(env("ZELVA_DB_PASSWORD")),
      m_connection(QStringLiteral("privatemariadb-") + QUuid::createUuid().toString(QUuid::Id128))
{
    if (m_user.isEmpty())
        m_user = QStringLiteral("pallix");
    // Both the socket and the password are required, and the port alone is not enough. A server
    // reachable only by port is therefore reported unavailable.
    if (m_socket.isEmpty() || m_password.isEmpty()) {
        m_why = QStringLiteral("ZELVA_TEST_DB_SOCKET and ZELVA_DB_PASSWORD are not set "
                               "(source scripts/lib/mariadb.sh and run zelva_mariadb_start DIR)");
        return;
    }
    const QSqlDatabase db = connect(m_connection);
    // addDatabase returns an invalid handle when the QMYSQL driver cannot be loaded, so validity
    // separates a missing driver from a server that cannot be reached.
    if (!db.isValid()) {
        m_why = QStringLiteral("Qt's MySQL driver (QMYSQL) is not installed");
        return;
    }
    if (!db.isOpen()) {
        m_why = QStringLiteral("cannot reach the server on %1: %2")
                    .arg(m_socket, SlideDatabase::scrubbed(db.lastError().text(), m_password));
        return;
    }
    m_available = true;
}

PrivateMariaDb::~PrivateMariaDb()
{
    {
        // The handle is closed and released in an inner scope, so no QSqlDatabase copy still
        // refers to the connection when removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlDatabase PrivateMariaDb::connect(const QString &connection) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection);
    if (!db.isValid())
        return db;
    db.setDatabaseName(QStringLiteral("rxtfp3"));
    db.setUserName(m_user);
    db.setPassword(m_password);
    db.setHostName(QStringLiteral("localhost"));
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + m_socket);
    db.open();
    return db;
}

void PrivateMariaDb::pointAtSocket() const
{
    writeRoute(QStringLiteral("localhost"), 0, m_socket);
}

void PrivateMariaDb::pointAtPort() const
{
    writeRoute(QStringLiteral("127.0.0.1"), m_port, QString());
}

void PrivateMariaDb::pointAtHost(const QString &host, int port) const
{
    writeRoute(host, port, QString());
}

void PrivateMariaDb::pointAtDeadSocket() const
{
    // The socket path lies in m_deadDir, a temporary folder this object creates and never fills,
    // so no server listens there.
    writeRoute(QStringLiteral("localhost"), 0, m_deadDir.filePath(QStringLiteral("nothing.sock")));
}

void PrivateMariaDb::setUser(const QString &user) const
{
    // A null user is stored as an invalid QVariant. An empty but non-null string is stored as an
    // empty user name.
    TestHome::setSetting(
        QStringLiteral("database/user"), user.isNull() ? QVariant() : QVariant(user));
}

bool PrivateMariaDb::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Values are bound by position in list order, one per ? placeholder. If prepare fails, the
    // statement is never run and the call returns false.
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

bool PrivateMariaDb::addSlide(
    const QString &slide, const QString &strain, const QString &sex, int age) const
{
    return exec(
        QStringLiteral("INSERT INTO rxtfp32 (slide_id, strain, sex, age) VALUES (?, ?, ?, ?)"),
        { slide, strain, sex, age });
}

bool PrivateMariaDb::removeSlides(const QString &likePattern) const
{
    return exec(QStringLiteral("DELETE FROM rxtfp32 WHERE slide_id LIKE ?"), { likePattern });
}

std::unique_ptr<SlideTableLock> PrivateMariaDb::lockSlideTable() const
{
    const QString name = m_connection + QStringLiteral("-lock");
    auto lock = std::make_unique<SlideTableLock>(name);
    const QSqlDatabase db = connect(name);
    // If opening or locking fails, returning null destroys lock, and its destructor closes and
    // removes the second connection.
    if (!db.isOpen() || !QSqlQuery(db).exec(QStringLiteral("LOCK TABLES rxtfp32 WRITE")))
        return nullptr;
    return lock;
}

SlideTableLock::~SlideTableLock()
{
    {
        // Closing the session releases its lock.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// ---------------------------------------------------------------------------

namespace {

QMutex captureMutex;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

// Type and context are ignored and only the text is kept. Nothing is forwarded to the earlier
// handler, so captured messages do not reach the console.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&captureMutex);
    captured << message;
}

} // namespace

ConsoleCapture::ConsoleCapture()
{
    // Messages left from an earlier capture are cleared before the handler is installed, because
    // the list is shared by every instance.
    clear();
    previousHandler = qInstallMessageHandler(captureMessage);
}

ConsoleCapture::~ConsoleCapture()
{
    qInstallMessageHandler(previousHandler);
}

QStringList ConsoleCapture::all() const
{
    QMutexLocker lock(&captureMutex);
    return captured;
}

QStringList ConsoleCapture::program() const
{
    QStringList result;
    for (const QString &message : all()) {
        // Only the start of the message counts. A message starting "QMYSQL: Unable to connect" is
        // dropped, but one that mentions QSql later in its text is kept.
        if (!message.startsWith(QLatin1String("QSql"))
            && !message.startsWith(QLatin1String("QMYSQL")))
            result << message;
    }
    return result;
}

bool ConsoleCapture::anyContains(const QString &text) const
{
    for (const QString &message : all()) {
        if (message.contains(text))
            return true;
    }
    return false;
}

void ConsoleCapture::clear()
{
    QMutexLocker lock(&captureMutex);
    captured.clear();
}
