/*
 * Counts the stacks of a run that were not stored and builds the run's closing message, which
 * names only the first miss and its reason.
 */
#include "downloadshortfall.h"

#include "windowtr.h"

void DownloadShortfall::miss(const QString &name, const QString &reason, int count)
{
    // A count of zero or less neither counts nor claims the first name and reason.
    if (count <= 0)
        return;
    if (missed == 0) {
        firstName = name;
        firstReason = reason;
    }
    missed += count;
}

QString DownloadShortfall::countText() const
{
    return QString::number(missed) + windowTr(" of ") + QString::number(asked)
        + (asked == 1 ? windowTr(" stack not stored.") : windowTr(" stacks not stored."));
}

QString DownloadShortfall::endText() const
{
    if (missed == 0)
        return windowTr("Job done.");
    return windowTr("Job incomplete: ") + countText() + QLatin1Char(' ') + firstName
        + windowTr(" was not stored: ") + firstReason + QLatin1Char('.');
}
