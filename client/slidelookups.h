#pragma once

#include "slidedatabase.h"
#include "slidelookupbudget.h"

#include <QString>
#include <QStringList>

#include <optional>

/*!
    The slide-database look-ups of one job list reply: one connection serves
    all of its rows, opened at the first look-up and again after it breaks,
    and closed when this ends. The look-ups together lose at most about one
    database/connectTimeout to a database that does not answer (see
    SlideLookupBudget).
*/
class SlideLookups {
public:
    SlideLookups();

    //! Strain, sex and age of the last row of table rxtfp32 for \a slide, as
    //! text; nothing when it has none or the database could not be reached,
    //! which \a unreachable then tells.
    std::optional<QStringList> strainSexAge(const QString &slide, bool &unreachable);

private:
    SlideLookupBudget m_budget;
    std::optional<SlideDatabase> m_db;
    // Whether the rows being skipped have been warned about.
    bool m_skipping = false;
};
