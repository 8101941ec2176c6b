#pragma once

#include <QtGlobal>

/*!
    The time the slide-database look-ups of one job list reply may lose to a
    database that does not answer. Every failed look-up is charged with the
    time it took, whether it waited to connect or for a query's answer; the
    next look-up may wait only what is left, and once no wait is left the
    remaining rows fail at once, without a connection. A database that answers
    costs nothing from the budget, and one that refuses at once costs so little
    that every row is still tried.
*/
class SlideLookupBudget {
public:
    explicit SlideLookupBudget(qint64 milliseconds) : m_left(milliseconds) { }

    //! The longest the next look-up may wait at any one stage, in whole
    //! seconds (the driver's unit): what is left, to the nearest second, so
    //! the look-ups overrun the budget by at most half a second in all.
    int waitSeconds() const { return m_left < 500 ? 0 : int((m_left + 500) / 1000); }
    //! True once what is left is too little for one more wait.
    bool isSpent() const { return waitSeconds() < 1; }
    //! Charges a look-up that failed after \a milliseconds.
    void failedAfter(qint64 milliseconds) { m_left -= milliseconds; }

private:
    qint64 m_left;
};
