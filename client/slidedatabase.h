#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// One session with the slide database "rxtfp3" on the toolkit's default
// connection: registered anew and opened by the constructor, closed by the
// destructor, so nothing outlives one look-up but the closed registration.
// Failures to reach the database are written to the console as warnings; the
// slide-database password never appears in them.
class SlideDatabase {
public:
    SlideDatabase();
    ~SlideDatabase();
    SlideDatabase(const SlideDatabase &) = delete;
    SlideDatabase &operator=(const SlideDatabase &) = delete;

    bool isOpen() const { return m_open; }

    // Runs one statement with each value bound in turn (a null string is
    // bound as an empty one, never as NULL) and returns the last row's values
    // as text; nothing when the query is not active or returned no row.
    std::optional<QStringList> lastRow(const QString &sql, const QStringList &values) const;

    // Replaces every occurrence of secret in text, so driver texts can be
    // shown without the password they might quote.
    static QString scrubbed(QString text, const QString &secret);

    // Tests only: the driver to ask for instead of "QMYSQL".
    static void setDriverNameForTests(const QString &driver);

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
