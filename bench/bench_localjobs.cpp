// One update of the local jobs file, as a finished download makes it (the
// stack filed under its job, under the lock), against the file's size up to
// the largest file that is used. The reference, measured in the same run on
// the same file: a plain read of its bytes plus a plain whole-or-nothing
// write of them (a new file beside it, synced and renamed over it), which is
// what any update must at least do.

#include "benchgoal.h"
#include "localjobsfile.h"
#include "localjobsstore.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int stacksPerJob = 20;
// Sizes in KiB, the last just under the bound.
const std::vector<int> sizesKiB { 64, 1024, 4096, 16000 };

QTemporaryDir *folder = nullptr;
std::map<int, double> updateSeconds;
std::map<int, double> referenceSeconds;

QString jobsPath(int kib)
{
    return folder->filePath(QStringLiteral("localjobs-%1").arg(kib));
}

// Jobs in list order whose file takes about kib KiB: lines like a lab's
// ("J000123" and "R000123 104500 22750").
QByteArray jobsOfSize(int kib)
{
    QList<LocalJob> jobs;
    qint64 bytes = 1;
    for (int j = 0; bytes < qint64(kib) * 1024 - 600; ++j) {
        LocalJob job { QStringLiteral("J%1").arg(j, 6, 10, QLatin1Char('0')), {} };
        for (int s = 0; s < stacksPerJob; ++s)
            job.stacks << QStringLiteral("R%1 1%2 2%3")
                              .arg(j, 6, 10, QLatin1Char('0'))
                              .arg(s, 4, 10, QLatin1Char('0'))
                              .arg(s * 7, 4, 10, QLatin1Char('0'));
        bytes += job.name.size() + 2;
        for (const QString &stack : job.stacks)
            bytes += stack.size() + 1;
        jobs.append(job);
    }
    return LocalJobsFile::format(jobs);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void update(benchmark::State &state)
{
    const int kib = int(state.range(0));
    const QString path = jobsPath(kib);
    std::vector<double> times;
    int k = 0;
    for (auto _ : state) {
        // One stack moves between two jobs, so every update writes and the
        // file keeps its size.
        const QString job = (k++ % 2) ? QStringLiteral("J000001") : QStringLiteral("J000002");
        QElapsedTimer timer;
        timer.start();
        const QString problem = LocalJobsStore::update(path,
            { LocalJobsEdit::Placing::Filed, { { job, { QStringLiteral("R999999 1 1") } } } });
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
        if (!problem.isEmpty()) {
            state.SkipWithError(qPrintable(problem));
            return;
        }
    }
    updateSeconds[kib] = median(times);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void readAndWrite(benchmark::State &state)
{
    const int kib = int(state.range(0));
    const QString path = jobsPath(kib);
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the jobs file does not open");
            return;
        }
        const QByteArray bytes = file.readAll();
        file.close();
        if (!RegularFile::replaceWhole(path, bytes)) {
            state.SkipWithError("the jobs file is not written");
            return;
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    referenceSeconds[kib] = median(times);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void reportGoals()
{
    const int largest = sizesKiB.back();
    if (!updateSeconds.count(largest) || !referenceSeconds.count(largest)) {
        reportGoal("localjobs_update_vs_read_write", 1e9, 3.0, "not measured");
        return;
    }
    for (int kib : sizesKiB) {
        std::printf("%6d KiB: update %.2f ms, read + write %.2f ms, ratio %.2f\n", kib,
            updateSeconds[kib] * 1e3, referenceSeconds[kib] * 1e3,
            updateSeconds[kib] / referenceSeconds[kib]);
    }
    char detail[160];
    std::snprintf(detail, sizeof detail, "a %d KiB jobs file: update %.1f ms, read + write %.1f ms",
        largest, updateSeconds[largest] * 1e3, referenceSeconds[largest] * 1e3);
    reportGoal("localjobs_update_vs_read_write", updateSeconds[largest] / referenceSeconds[largest],
        3.0, detail);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    for (int kib : sizesKiB) {
        if (!RegularFile::replaceWhole(jobsPath(kib), jobsOfSize(kib)))
            return 1;
        benchmark::RegisterBenchmark("readAndWrite", readAndWrite)
            ->Arg(kib)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kib > 4096 ? 15 : 40);
        benchmark::RegisterBenchmark("update", update)
            ->Arg(kib)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kib > 4096 ? 15 : 40);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    reportGoals();
    return 0;
}
