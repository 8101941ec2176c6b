#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <QtGlobal>

#include <memory>

class SlideTableLock;

/*!
    The private MariaDB server of a test run, as scripts/lib/mariadb.sh
    started it and described it in the environment (ZELVA_TEST_DB_SOCKET,
    ZELVA_TEST_DB_PORT, ZELVA_TEST_DB_USER, ZELVA_DB_PASSWORD).

    Points the program's slide-database settings at the server (or at a
    socket where nothing listens) and adds or removes rows through a
    connection of its own, so the program's default connection is left alone.
    The server is shared by every suite running at the same time: tests use
    slide names of their own and never stop it.
*/
class PrivateMariaDb {
public:
    PrivateMariaDb();
    ~PrivateMariaDb();

    //! True when the environment names a server and it accepts the test user.
    bool isAvailable() const { return m_available; }
    //! Why isAvailable() is false, for the skip or failure message.
    QString whyUnavailable() const { return m_why; }
    //! The slide-database password the program is given.
    QString password() const { return m_password; }
    //! The server's loopback port.
    quint16 port() const { return quint16(m_port); }

    //! Program settings: host "localhost" through the server's socket.
    void pointAtSocket() const;
    //! Program settings: host "127.0.0.1" and the server's loopback port.
    void pointAtPort() const;
    //! Program settings: \a host and \a port, a server of the test's own.
    void pointAtHost(const QString &host, int port) const;
    //! Program settings: a socket in an empty folder, where nothing listens.
    void pointAtDeadSocket() const;
    //! Program settings: the user name (the default "pallix" when null).
    void setUser(const QString &user) const;

    //! Runs one statement with bound values on the handle's own connection.
    bool exec(const QString &sql, const QVariantList &values = {}) const;
    //! Adds a row to the slide table rxtfp32, after those already there.
    bool addSlide(const QString &slide, const QString &strain, const QString &sex, int age) const;
    //! Removes the slide-table rows whose slide_id matches \a likePattern ("jl-%").
    bool removeSlides(const QString &likePattern) const;
    //! Locks the slide table rxtfp32 for writing from a connection of its own
    //! while the result lives (null when that fails): the program still logs
    //! in, but its queries of the table get no answer. Other suites using the
    //! table wait as long, so hold it briefly.
    std::unique_ptr<SlideTableLock> lockSlideTable() const;

private:
    // Registers connection to the server through its socket and opens it.
    QSqlDatabase connect(const QString &connection) const;

    bool m_available = false;
    QString m_why;
    QString m_socket;
    int m_port = 0;
    QString m_user;
    QString m_password;
    QString m_connection;
    QTemporaryDir m_deadDir;
};

//! A lock of PrivateMariaDb::lockSlideTable(), released by its destructor.
class SlideTableLock {
public:
    explicit SlideTableLock(const QString &connection) : m_connection(connection) { }
    ~SlideTableLock();
    SlideTableLock(const SlideTableLock &) = delete;
    SlideTableLock &operator=(const SlideTableLock &) = delete;

private:
    QString m_connection;
};

/*!
    Captures what is written to the console while it lives (warnings and
    debug output alike), in order.
*/
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();

    //! Every captured message, the toolkit's own included.
    QStringList all() const;
    //! The messages of the program: all but the SQL module's own diagnostics.
    QStringList program() const;
    //! True when any captured message contains text.
    bool anyContains(const QString &text) const;
    void clear();
};

//! Skips the test when the private server is missing; under CI (CI=true) it
//! must be there, so the test fails instead.
#define ZELVA_REQUIRE_MARIADB(db)                                                                  \
    do {                                                                                           \
        if (!(db).isAvailable()) {                                                                 \
            if (qgetenv("CI") == "true")                                                           \
                QFAIL(qPrintable(                                                                  \
                    QStringLiteral("MariaDB is needed under CI: ") + (db).whyUnavailable()));      \
            QSKIP(                                                                                 \
                qPrintable(QStringLiteral("MariaDB is not available: ") + (db).whyUnavailable())); \
        }                                                                                          \
    } while (false)
