// processImage runs on every image of a stack as it loads, right after the
// JPEG decode; it should stay well below the decode's own cost.

#include "cameraframes.h"
#include "imageprocessing.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

// A frame from the middle of a stack, decoded afresh for every pass as the
// stack load does.
constexpr int stackDepth = 40;

const QByteArray &frameJpeg()
{
    static const QByteArray jpeg = cameraFrameJpeg(stackDepth / 2, stackDepth);
    return jpeg;
}

QImage decodeFrame()
{
    return decodeJpeg(frameJpeg());
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DecodeJpeg(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeFrame());
    state.counters["jpeg_kb"] = double(frameJpeg().size()) / 1024.0;
}

// Each iteration decodes a fresh frame, as the stack load does, and times the
// decode and the processing apart; the reported time is the processing alone.
void processAgainstDecode(
    benchmark::State &state, const char *label, const DisplaySettings &settings)
{
    double decodeSeconds = 0.0;
    double processSeconds = 0.0;
    for (auto _ : state) {
        const auto decodeStart = std::chrono::steady_clock::now();
        QImage image = decodeFrame();
        decodeSeconds += secondsSince(decodeStart);

        const auto processStart = std::chrono::steady_clock::now();
        processImage(image, settings);
        const double seconds = secondsSince(processStart);
        processSeconds += seconds;
        benchmark::DoNotOptimize(image.constBits());
        state.SetIterationTime(seconds);
    }
    const double ratio = decodeSeconds > 0.0 ? processSeconds / decodeSeconds : 0.0;
    state.counters["ratio_to_decode"] = ratio;
    std::printf("%s: processImage / JPEG decode = %.3f\n", label, ratio);
}

void BM_ProcessImageEverySetting(benchmark::State &state)
{
    processAgainstDecode(state, "every setting", DisplaySettings { 130, 2, 1, 1, 1 });
}

void BM_ProcessImageStretchOnly(benchmark::State &state)
{
    processAgainstDecode(state, "stretch only", DisplaySettings { 100, 0, 1, 0, 0 });
}

} // namespace

BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessImageEverySetting)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessImageStretchOnly)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The JPEG reader plugin is found on Qt's own plugin path; no application
// object is needed for it.
BENCHMARK_MAIN();
