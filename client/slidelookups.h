#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

/*!
    The slide-database look-ups of one job list reply, made at once when this
    is constructed: one connection for the reply, each distinct slide asked
    for once, a thousand to a statement (bound values, never spliced into
    the text), on a thread of their own. The constructor holds the calling
    thread until every slide is answered or one database/connectTimeout has
    passed (SlideLookupBudget), whatever the database does - silent, slow,
    refusing or breaking off; a connection that fails or breaks is not tried
    again. Slides not answered by then stay unanswered, and one console line
    says why and how many.
*/
class SlideLookups {
public:
    explicit SlideLookups(const QStringList &slides);

    //! Strain, sex and age of the last row of table rxtfp32 for \a slide, as
    //! text; nothing when it has none or it was not answered (a slide not
    //! asked for included), which \a unreachable then tells.
    std::optional<QStringList> strainSexAge(const QString &slide, bool &unreachable) const;

    //! Waits until the look-ups that outlived their reply have ended; the
    //! program does so before the application goes.
    static void waitForLingering();

private:
    QHash<QString, QStringList> m_found;
    QSet<QString> m_answered;
};
