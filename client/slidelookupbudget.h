#pragma once

#include <QDeadlineTimer>

/*!
    The time the slide-database look-ups of one job list reply may hold the
    window: one span (database/connectTimeout) from the moment they start,
    whatever the database does - silent, slow, refusing or breaking off. The
    window waits for them no longer than that (see SlideLookups); the driver's
    own waits are cut to what is left, so look-ups still under way when it is
    spent end on their own thread soon after.
*/
class SlideLookupBudget {
public:
    explicit SlideLookupBudget(qint64 milliseconds) : m_deadline(milliseconds) { }

    //! Milliseconds left, 0 once spent.
    qint64 millisecondsLeft() const { return qMax<qint64>(0, m_deadline.remainingTime()); }
    bool isSpent() const { return millisecondsLeft() == 0; }
    //! The longest any one wait of the driver may take, in its unit (whole
    //! seconds): what is left, rounded up so the driver never gives up before
    //! the window does; 0 once spent.
    int waitSeconds() const { return waitSecondsFor(millisecondsLeft()); }
    static int waitSecondsFor(qint64 millisecondsLeft)
    {
        return millisecondsLeft <= 0 ? 0 : int((millisecondsLeft + 999) / 1000);
    }

private:
    QDeadlineTimer m_deadline;
};
