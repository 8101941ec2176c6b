#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

/*!
    How to reach the slide database: the driver and the settings, read on
    the thread the settings belong to (the window's), so a session on a
    thread of its own never touches them.
*/
struct SlideDbSettings {
    QString driver;
    QString host;
    QString user;
    QString password;
    int port = 0; // 0: the driver's default
    QString socket; // empty: the client library's default
    int connectSeconds = 0;
    int readSeconds = 0;
    int writeSeconds = 0;

    static SlideDbSettings current();
};

// One session with the slide database "rxtfp3": registered anew and opened by
// the constructor, closed by the destructor. The slide-database password never
// appears in what it reports.
class SlideDatabase {
public:
    //! On the toolkit's default connection, with the current settings; a
    //! failure to open goes to the console. The closed registration stays.
    SlideDatabase();
    //! On a connection named \a connection (one per thread), each of the
    //! driver's waits (to connect, to read, to write) its setting cut to
    //! \a longestWaitSeconds; a failure to open is only kept in failure().
    //! The registration goes with the session.
    SlideDatabase(const QString &connection, const SlideDbSettings &settings,
        int longestWaitSeconds = std::numeric_limits<int>::max());
    ~SlideDatabase();
    SlideDatabase(const SlideDatabase &) = delete;
    SlideDatabase &operator=(const SlideDatabase &) = delete;

    bool isOpen() const { return m_open; }
    //! Why the session did not open, in the console's words: "Failed to
    //! connect to driver", or "Failed to open RXT database: " with the
    //! driver's text followed by the server's.
    QStringList failure() const { return m_failure; }

    // Runs one statement with each value bound in turn (a null string is
    // bound as an empty one, never as NULL) and returns every row as text;
    // nothing when the query is not active. *lost (when given) tells whether
    // it failed for want of an answer or on a broken connection, rather than
    // by the server's refusal; *error (when given) gets the driver's text.
    std::optional<QList<QStringList>> rows(const QString &sql, const QStringList &values,
        bool *lost = nullptr, QString *error = nullptr) const;
    //! The last of rows(), or nothing when there is none.
    std::optional<QStringList> lastRow(
        const QString &sql, const QStringList &values, bool *lost = nullptr) const;

    // Replaces every occurrence of secret in text, so driver texts can be
    // shown without the password they might quote.
    static QString scrubbed(QString text, const QString &secret);

    // Tests only: the driver to ask for instead of "QMYSQL".
    static void setDriverNameForTests(const QString &driver);

private:
    void open(const QString &connection, const SlideDbSettings &settings, int longestWaitSeconds);
    // The last statement stays prepared, so repeated statements cost one
    // round trip each.
    bool prepared(const QString &sql) const;

    QString m_connection;
    bool m_keepRegistration = false;
    QSqlDatabase m_db;
    bool m_open = false;
    QStringList m_failure;
    mutable QSqlQuery m_query;
    mutable QString m_preparedSql;
};
