// Downloading a 50 MB stack through one request channel from the stand-in
// service, against curl fetching the same URL from the same service in the
// same run. curl's reference is its own total transfer time, without its
// process start. The channel's first download runs in a fresh process of
// this program (a child started with --fresh), so nothing is warmed up or
// grown before it; the child also reports its peak memory against the file
// and what it keeps once the stack is stored. The warm download repeats in
// this process. A last child (--fresh-cut) fetches the stack with the
// connection closed half-way and reports what it keeps once the failure is
// reported, against what it had received.

#include "benchgoal.h"
#include "myhttp.h"
#include "procstatus.h"
#include "stackdownload.h"
#include "standinservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 bodySize = 50LL * 1000 * 1000;
constexpr int freshRuns = 5;
constexpr int curlRuns = 7;

StandinService *service = nullptr;
std::vector<double> warmSeconds;

QString bodyUrl()
{
    return service->url(QStringLiteral("/stacks/body"));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// curl's own time_total of one fetch, in seconds; negative when it failed.
double curlSeconds(const QString &curl)
{
    QProcess process;
    process.start(curl,
        { QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--noproxy"),
            QStringLiteral("*"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
            QStringLiteral("-w"), QStringLiteral("%{time_total}"), bodyUrl() });
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

// One download on channel, waiting in an event loop; seconds from get() to done().
double download(MyHTTP &channel, const QString &url)
{
    QEventLoop loop;
    QObject::connect(&channel, qOverload<>(&MyHTTP::done), &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    channel.setHost(url);
    channel.get();
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e9;
}

void channelDownload(benchmark::State &state)
{
    MyHTTP channel;
    for (auto _ : state) {
        const double seconds = download(channel, bodyUrl());
        if (!channel.success() || channel.length() != bodySize) {
            state.SkipWithError("the channel did not receive the whole body");
            return;
        }
        warmSeconds.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * bodySize);
}
BENCHMARK(channelDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The child: one download in a fresh process, the stack stored as the
// download branch stores it, then one line "seconds length baseline peak
// kept" (the memory figures in KiB).
int freshDownload(const QString &url, const QString &folder)
{
    const qint64 baseline = statusKiB("VmRSS:");
    MyHTTP channel;
    const double seconds = download(channel, url);
    const qint64 peak = statusKiB("VmHWM:");
    if (!channel.success()
        || StackDownload::store(
               QDir(folder), QStringLiteral("stack"), channel.data(), channel.length())
            != StackDownload::StoreResult::Stored)
        return 1;
    const int length = channel.length();
    channel.releaseBuffer();
    const qint64 kept = statusKiB("VmRSS:");
    std::printf("%.6f %d %lld %lld %lld\n", seconds, length, baseline, peak, kept);
    return 0;
}

// The child for a body cut short: one download that fails, then one line
// "received kept" (the bytes the channel held when it reported the end, and
// VmRSS in KiB after it).
int freshCutDownload(const QString &url)
{
    MyHTTP channel;
    int received = 0;
    QObject::connect(&channel, qOverload<int>(&MyHTTP::done), &channel,
        [&channel, &received] { received = channel.length(); });
    download(channel, url);
    if (channel.success())
        return 1;
    std::printf("%d %lld\n", received, statusKiB("VmRSS:"));
    return 0;
}

struct FreshRun {
    double seconds = 0;
    qint64 length = 0;
    double peakKiB = 0; // VmHWM
    double keptKiB = 0; // VmRSS once the stack is stored
};

bool runFresh(const QString &self, const QString &url, FreshRun *run)
{
    QTemporaryDir folder;
    QProcess child;
    child.start(self, { QStringLiteral("--fresh"), url, folder.path() });
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 5)
        return false;
    run->seconds = fields[0].toDouble();
    run->length = fields[1].toLongLong();
    run->peakKiB = fields[3].toDouble();
    run->keptKiB = fields[4].toDouble();
    return true;
}

// The worst of freshRuns cut downloads: VmRSS in KiB once the failure is
// reported, and the most bytes a channel had received. False when a child
// did not fail as planned.
bool worstKeptAfterCut(const QString &self, double *keptKiB, qint64 *received)
{
    *keptKiB = 0;
    *received = 0;
    for (int k = 0; k < freshRuns; ++k) {
        QProcess child;
        child.start(
            self, { QStringLiteral("--fresh-cut"), service->url(QStringLiteral("/stacks/cut")) });
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            return false;
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 2 || fields[0].toLongLong() <= 0)
            return false;
        *received = std::max(*received, fields[0].toLongLong());
        *keptKiB = std::max(*keptKiB, fields[1].toDouble());
    }
    return true;
}

template <typename Field> std::vector<double> column(const std::vector<FreshRun> &runs, Field f)
{
    std::vector<double> values;
    for (const FreshRun &run : runs)
        values.push_back(double(run.*f));
    return values;
}

// Memory above the program's baseline, a fresh process that fetched a tiny
// reply the same way, over the file size.
double overFile(double kib, double baselineKiB)
{
    return (kib - baselineKiB) * 1024.0 / double(bodySize);
}

int compare(const QString &self)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "curl is not installed\n");
        return 1;
    }
    std::vector<double> curlTimes;
    for (int k = 0; k < curlRuns; ++k) {
        const double seconds = curlSeconds(curl);
        if (seconds < 0) {
            std::fprintf(stderr, "curl failed\n");
            return 1;
        }
        curlTimes.push_back(seconds);
    }
    std::vector<FreshRun> runs(freshRuns);
    std::vector<FreshRun> tiny(freshRuns);
    for (int k = 0; k < freshRuns; ++k) {
        if (!runFresh(self, bodyUrl(), &runs[k]) || runs[k].length != bodySize
            || !runFresh(self, service->url(QStringLiteral("/stacks/tiny")), &tiny[k])) {
            std::fprintf(stderr, "the fresh download failed\n");
            return 1;
        }
    }
    const double curlMedian = median(curlTimes);
    const std::vector<double> fresh = column(runs, &FreshRun::seconds);
    const double freshMedian = median(fresh);
    const double warmMedian = median(warmSeconds);
    char detail[256];
    std::snprintf(detail, sizeof detail,
        "50 MB: channel %.0f ms (%.0f..%.0f) in a fresh process, curl time_total %.0f ms "
        "(%.0f..%.0f)",
        freshMedian * 1e3, *std::min_element(fresh.begin(), fresh.end()) * 1e3,
        *std::max_element(fresh.begin(), fresh.end()) * 1e3, curlMedian * 1e3,
        *std::min_element(curlTimes.begin(), curlTimes.end()) * 1e3,
        *std::max_element(curlTimes.begin(), curlTimes.end()) * 1e3);
    reportGoal("download_first_vs_curl", freshMedian / curlMedian, 3.0, detail);
    if (!warmSeconds.empty()) {
        std::snprintf(detail, sizeof detail,
            "50 MB: channel %.0f ms warm (median of %zu), curl time_total %.0f ms",
            warmMedian * 1e3, warmSeconds.size(), curlMedian * 1e3);
        std::printf("warm download / curl: %.3f   %s\n", warmMedian / curlMedian, detail);
    }

    const double basePeak = median(column(tiny, &FreshRun::peakKiB));
    const double baseKept = median(column(tiny, &FreshRun::keptKiB));
    const std::vector<double> peaks = column(runs, &FreshRun::peakKiB);
    const std::vector<double> kept = column(runs, &FreshRun::keptKiB);
    const double worstPeak = *std::max_element(peaks.begin(), peaks.end());
    const double worstKept = *std::max_element(kept.begin(), kept.end());
    std::snprintf(detail, sizeof detail,
        "peak %.1f MB against a baseline of %.1f MB (a tiny download), worst of %d, over the "
        "50 MB file",
        worstPeak / 1024.0, basePeak / 1024.0, freshRuns);
    reportGoal("download_peak_memory", overFile(worstPeak, basePeak), 1.2, detail);
    std::snprintf(detail, sizeof detail,
        "%.1f MB held once the stack is stored, against %.1f MB after a tiny one, over the file",
        worstKept / 1024.0, baseKept / 1024.0);
    reportGoal("download_memory_returned", overFile(worstKept, baseKept), 0.1, detail);

    double cutKept = 0;
    qint64 cutReceived = 0;
    if (!worstKeptAfterCut(self, &cutKept, &cutReceived)) {
        std::fprintf(stderr, "the cut download did not fail as planned\n");
        return 1;
    }
    std::snprintf(detail, sizeof detail,
        "%.1f MB held once a transfer cut after %.1f MB has failed, against %.1f MB after a "
        "tiny one, worst of %d, over the file",
        cutKept / 1024.0, double(cutReceived) / 1e6, baseKept / 1024.0, freshRuns);
    reportGoal("download_failure_memory_returned", overFile(cutKept, baseKept), 0.1, detail);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--fresh") == 0)
        return freshDownload(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--fresh-cut") == 0)
        return freshCutDownload(QString::fromLocal8Bit(argv[2]));

    StandinService standin;
    if (!standin.isRunning()) {
        std::fprintf(stderr, "the stand-in service did not start\n");
        return 1;
    }
    QByteArray body(bodySize, Qt::Uninitialized);
    for (qint64 k = 0; k < bodySize; ++k)
        body[k] = char(k * 2654435761u >> 13);
    if (!standin.put(QStringLiteral("stacks/body"), body)
        || !standin.put(QStringLiteral("stacks/cut"), body)
        || !standin.put(QStringLiteral("stacks/tiny"), "tiny")) {
        std::fprintf(stderr, "cannot write the body\n");
        return 1;
    }
    body.clear();
    // Announced whole, then the connection closes half-way.
    standin.cutAfter(QStringLiteral("/stacks/cut"), int(bodySize / 2));
    service = &standin;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return compare(QCoreApplication::applicationFilePath());
}
