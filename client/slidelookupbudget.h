#pragma once

#include <QtGlobal>

/*!
    The time the slide-database look-ups of one job list reply may lose to a
    database that does not answer. Each row is looked up while the failed
    look-ups together have taken less than the budget (one connect bound);
    after that the remaining rows fail at once, without a connection. A
    database that answers costs nothing from the budget, and one that refuses
    at once costs so little that every row is still tried.
*/
class SlideLookupBudget {
public:
    explicit SlideLookupBudget(qint64 milliseconds) : m_left(milliseconds) { }

    bool isSpent() const { return m_left <= 0; }
    //! Counts a look-up that could not reach the database and took \a milliseconds.
    void failedAfter(qint64 milliseconds) { m_left -= milliseconds; }

private:
    qint64 m_left;
};
