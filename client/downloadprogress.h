#pragma once

#include <QList>
#include <QString>

// The counters of a download run as the main window keeps them. All are
// 32-bit and the byte arithmetic wraps in two's complement: a wrapped
// (negative) byte count is what switches the total bar to counting stacks.
struct DownloadCounters {
    int doneCount = 0; // stacks finished in this run
    int lastDoneCount = 0; // doneCount at the previous progress report
    int avgStackBytes = 0; // estimated bytes of one stack; 0 while unknown
    int progressByStacks = 0; // 1 for good once the bytes no longer fit
};

// What one progress report does to the two bars, in the order it is done.
struct ProgressReport {
    QList<int> jobTotalSteps; // each new total of the total bar, in order
    int jobProgress = 0;
    int stackProgress = 0;
};

namespace DownloadProgress {

/*!
    The total steps of the total bar for a run with \a queued stacks still
    queued: the estimated bytes of the whole run while they fit in an int,
    otherwise the number of stacks, and from then on always the number of
    stacks (\a counters.progressByStacks is set).
*/
int totalSteps(DownloadCounters &counters, int queued);

/*!
    A progress report of the run's channel: \a done of \a total bytes of its
    current transfer (0 when the total is unknown). The first report gives
    the size estimate; the first one after a stack was finished refines it
    to the average over the stacks done.
*/
ProgressReport report(DownloadCounters &counters, int queued, int done, int total);

//! The remaining count as shown; a channel that failed last shows none.
QString remainingText(int numStacks, bool connected);

} // namespace DownloadProgress
