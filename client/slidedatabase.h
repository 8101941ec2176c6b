#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// One session with the slide database "rxtfp3" on the toolkit's default
// connection: registered anew and opened by the constructor, closed by the
// destructor, so nothing outlives the session's look-ups but the closed
// registration.
// Failures to reach the database are written to the console as warnings; the
// slide-database password never appears in them.
class SlideDatabase {
public:
    //! Each of the driver's waits (to connect, to read, to write) is its
    //! setting, cut to \a longestWaitSeconds.
    explicit SlideDatabase(int longestWaitSeconds = std::numeric_limits<int>::max());
    ~SlideDatabase();
    SlideDatabase(const SlideDatabase &) = delete;
    SlideDatabase &operator=(const SlideDatabase &) = delete;

    bool isOpen() const { return m_open; }

    // Runs one statement with each value bound in turn (a null string is
    // bound as an empty one, never as NULL) and returns the last row's values
    // as text; nothing when the query is not active or returned no row.
    // *lost (when given) tells whether it failed for want of an answer or on
    // a broken connection, rather than by the server's refusal.
    std::optional<QStringList> lastRow(
        const QString &sql, const QStringList &values, bool *lost = nullptr) const;

    // Replaces every occurrence of secret in text, so driver texts can be
    // shown without the password they might quote.
    static QString scrubbed(QString text, const QString &secret);

    // Tests only: the driver to ask for instead of "QMYSQL".
    static void setDriverNameForTests(const QString &driver);

private:
    // The last statement stays prepared, so the look-ups of a long job list
    // cost one round trip each.
    bool prepared(const QString &sql) const;

    QSqlDatabase m_db;
    bool m_open = false;
    mutable QSqlQuery m_query;
    mutable QString m_preparedSql;
};
