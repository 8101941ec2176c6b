#include "slidelookups.h"

#include "settings.h"

#include <QElapsedTimer>

SlideLookups::SlideLookups() : m_budget(qint64(Settings::slideDbConnectTimeout()) * 1000) { }

std::optional<QStringList> SlideLookups::strainSexAge(const QString &slide, bool &unreachable)
{
    unreachable = true;
    if (m_budget.isSpent()) {
        if (!m_skipping)
            qWarning("The slide database did not answer in time; the remaining rows of this "
                     "job list are not looked up.");
        m_skipping = true;
        return std::nullopt;
    }
    QElapsedTimer took;
    took.start();
    if (!m_db) {
        // No wait of the connection may take longer than the budget has left.
        m_db.emplace(m_budget.waitSeconds());
        if (!m_db->isOpen()) {
            m_db.reset();
            m_budget.failedAfter(took.elapsed());
            return std::nullopt;
        }
    }
    bool lost = false;
    auto row
        = m_db->lastRow(QStringLiteral("SELECT strain, sex, age FROM rxtfp32 WHERE slide_id = ?"),
            { slide }, &lost);
    if (lost) {
        // The next row opens a connection of its own.
        m_db.reset();
        m_budget.failedAfter(took.elapsed());
        return std::nullopt;
    }
    unreachable = false;
    return row;
}
