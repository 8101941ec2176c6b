/*
 * Turns each progress report of a download run into what the total bar and the stack bar show. The
 * total bar runs in estimated bytes (the average stack size times the stacks queued and done)
 * until that product wraps negative, and from then on it counts stacks for the rest of the run.
 * report() seeds the average from the first known total and refines it whenever doneCount has
 * grown.
 */
#include "downloadprogress.h"

#include <cstdint>

namespace {

// 32-bit two's complement arithmetic without the undefined behaviour of a
// signed overflow.
int wrap(std::uint32_t value)
{
    return int(std::int32_t(value));
}

int wrappingProduct(int a, int b)
{
    return wrap(std::uint32_t(a) * std::uint32_t(b));
}

int wrappingSum(int a, int b)
{
    return wrap(std::uint32_t(a) + std::uint32_t(b));
}

// Whether the total bar counts stacks: the run's bytes wrapped, now or before.
bool countsStacks(DownloadCounters &counters, int queued)
{
    const int stacks = queued + counters.doneCount;
    // Once set, progressByStacks is never cleared here; an average of 100000000 bytes over 30
    // stacks gives 3000000000, which wraps negative and switches.
    if (counters.progressByStacks == 1 || wrappingProduct(counters.avgStackBytes, stacks) < 0)
        counters.progressByStacks = 1;
    return counters.progressByStacks == 1;
}

} // namespace

int DownloadProgress::totalSteps(DownloadCounters &counters, int queued)
{
    const int stacks = queued + counters.doneCount;
    if (countsStacks(counters, queued))
        return stacks;
    return wrappingProduct(counters.avgStackBytes, stacks);
}

ProgressReport DownloadProgress::report(DownloadCounters &counters, int queued, int done, int total)
{
    ProgressReport result;
    // A total of 0 leaves the average unknown, so the next report seeds it again.
    if (counters.avgStackBytes == 0) {
        counters.avgStackBytes = total;
        result.jobTotalSteps.append(totalSteps(counters, queued));
    }
    // doneCount > 0 as well: a counter set from outside must not divide by zero.
    if (counters.doneCount > counters.lastDoneCount && counters.doneCount > 0) {
        // The old average stands for the earlier stacks, plus this transfer's total; an average of
        // 1000, lastDoneCount 2, total 1300 and doneCount 3 give 3300 / 3 = 1100.
        const int bytesSoFar
            = wrappingSum(wrappingProduct(counters.avgStackBytes, counters.lastDoneCount), total);
        counters.avgStackBytes = bytesSoFar / counters.doneCount;
        result.jobTotalSteps.append(totalSteps(counters, queued));
    }
    // Byte progress is the finished stacks at the average size plus the bytes done in the current
    // transfer.
    if (countsStacks(counters, queued))
        result.jobProgress = counters.doneCount;
    else
        result.jobProgress
            = wrappingSum(wrappingProduct(counters.doneCount, counters.avgStackBytes), done);
    result.stackProgress = done;
    counters.lastDoneCount = counters.doneCount;
    return result;
}

QString DownloadProgress::remainingText(int numStacks, bool connected)
{
    if (!connected)
        return QStringLiteral("0 stacks remaining...");
    if (numStacks == 1)
        return QStringLiteral("1 stack remaining...");
    return QString::number(numStacks) + QStringLiteral(" stacks remaining...");
}
