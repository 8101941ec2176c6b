// Downloading a 50 MB body through one request channel from the stand-in
// service, against curl fetching the same URL from the same service in the
// same run. Reports the channel's throughput as a ratio to curl's.

#include "myhttp.h"
#include "standinservice.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>

namespace {

constexpr qint64 bodySize = 50LL * 1000 * 1000;

StandinService *service = nullptr;
double bestCurlSeconds = std::numeric_limits<double>::max();
double bestChannelSeconds = std::numeric_limits<double>::max();

QString bodyUrl()
{
    return service->url(QStringLiteral("/stacks/body"));
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void curlReference(benchmark::State &state)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        state.SkipWithError("curl is not installed");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(curl,
            { QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--noproxy"),
                QStringLiteral("*"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                bodyUrl() });
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        const double seconds = secondsSince(start);
        bestCurlSeconds = std::min(bestCurlSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * bodySize);
}

void channelDownload(benchmark::State &state)
{
    MyHTTP channel;
    QEventLoop loop;
    QObject::connect(&channel, qOverload<>(&MyHTTP::done), &loop, &QEventLoop::quit);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        channel.setHost(bodyUrl());
        channel.get();
        loop.exec();
        const double seconds = secondsSince(start);
        if (!channel.success() || channel.length() != bodySize) {
            state.SkipWithError("the channel did not receive the whole body");
            return;
        }
        bestChannelSeconds = std::min(bestChannelSeconds, seconds);
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * bodySize);
}

BENCHMARK(curlReference)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(channelDownload)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    StandinService standin;
    if (!standin.isRunning()) {
        std::fprintf(stderr, "the stand-in service did not start\n");
        return 1;
    }
    QByteArray body(bodySize, Qt::Uninitialized);
    for (qint64 k = 0; k < bodySize; ++k)
        body[k] = char(k * 2654435761u >> 13);
    if (!standin.put(QStringLiteral("stacks/body"), body)) {
        std::fprintf(stderr, "cannot write the body\n");
        return 1;
    }
    body.clear();
    service = &standin;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (bestCurlSeconds < std::numeric_limits<double>::max()
        && bestChannelSeconds < std::numeric_limits<double>::max()) {
        // Best runs against each other: the least disturbed of each.
        std::printf(
            "channel throughput / curl throughput: %.2f (channel %.0f MB/s, curl %.0f MB/s)\n",
            bestCurlSeconds / bestChannelSeconds, bodySize / bestChannelSeconds / 1e6,
            bodySize / bestCurlSeconds / 1e6);
    }
    return 0;
}
