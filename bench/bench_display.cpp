// Stepping through a loaded stack must feel instant: a clean image is only the
// cached buffer drawn again, and even a full rebuild with a wide depth window
// over marked layers should cost no more than decoding the image once. With
// the window shown, a rebuild at depth 20 over ten marks on every image,
// spread over the whole image, must fit in one frame at 60 Hz. The goals are
// named after the platform they ran on: offscreen, and under an X server
// (scripts/bench.sh runs both), where every step is also sent to the server.

#include "benchgoal.h"
#include "cameraframes.h"
#include "veloriastack.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int stackDepth = 40;
constexpr int wideDepth = 20;

void traceMark(VeloriaStack &stack, const QPoint &at)
{
    QTest::mousePress(&stack, Qt::LeftButton, {}, at);
    QTest::mouseMove(&stack, at + QPoint(20, 0));
    QTest::mouseMove(&stack, at + QPoint(20, 15));
    QTest::mouseRelease(&stack, Qt::LeftButton, {}, at + QPoint(0, 15));
}

// Where mark m of image i lies: a few near each other, or spread over the image.
using MarkPlace = QPoint (*)(int i, int m);

QPoint nearbyMark(int i, int m)
{
    return QPoint(40 + 13 * i + 50 * m, 60 + 9 * i);
}

QPoint spreadMark(int i, int m)
{
    return QPoint(10 + (61 * m + 13 * i) % 590, 20 + (37 * m + 29 * i) % 440);
}

// A stack of decoded frames, each with traced and measured marks.
void fillMarkedStack(VeloriaStack &stack, const QByteArray &jpeg, int marksPerImage = 3,
    MarkPlace place = nearbyMark)
{
    stack.resize(640, 480);
    stack.clearStack();
    for (int i = 0; i < stackDepth; ++i) {
        QImage image = decodeJpeg(jpeg);
        stack.addImage(image, 100, 0, false, 0, false);
    }
    stack.countingMode = 1;
    for (int i = 0; i < stackDepth; ++i) {
        stack.displayImage(i);
        for (int m = 0; m < marksPerImage; ++m)
            traceMark(stack, place(i, m));
    }
}

using Clock = std::chrono::steady_clock;

double secondsOf(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the measured step and its reference alternately, so both see the same
// machine state, and reports the measured one's time with the ratio.
template <typename Step, typename Reference>
void timeAgainst(benchmark::State &state, const char *label, Step step, Reference reference)
{
    double stepSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        reference();
        referenceSeconds += secondsOf(start);
        start = Clock::now();
        step();
        const double seconds = secondsOf(start);
        stepSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double ratio = referenceSeconds > 0.0 ? stepSeconds / referenceSeconds : 0.0;
    state.counters["ratio"] = ratio;
    state.SetLabel(label);
}

// Google Benchmark may call a benchmark several times while it settles on an
// iteration count; the goals are stated once, from the last call.
struct Results {
    double rebuildRatio = -1.0;
    double frameWorst = -1.0;
    char frameDetail[240] = {};
} results;

const QByteArray &frameJpeg()
{
    static const QByteArray jpeg = cameraFrameJpeg(stackDepth / 2, stackDepth);
    return jpeg;
}

void BM_RebuildWideDepthAgainstDecode(benchmark::State &state)
{
    const QByteArray &jpeg = frameJpeg();
    VeloriaStack stack(nullptr, "veloriaStack");
    fillMarkedStack(stack, jpeg);
    // Hidden, so that doPaint() is the rebuild alone.
    stack.displayImage(stackDepth / 2);
    timeAgainst(
        state, "rebuild with depth 20 / one decode", [&] { stack.changeDepth(wideDepth); },
        [&] { benchmark::DoNotOptimize(decodeJpeg(jpeg)); });
    state.counters["jpeg_kb"] = double(jpeg.size()) / 1024.0;
    results.rebuildRatio = state.counters["ratio"];
}

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// First touches of fresh memory by this thread show up as minor page faults.
long threadMinorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// "Change Depth" to 20, then the user steps to the next image: every step
// rebuilds the image over the 41 mark layers of its window and shows it. The
// goal is the worst step in the thread's own CPU time, so that other programs
// taking the processor away do not count; the wall times are printed with it.
void BM_RebuildWideDepthSpreadMarksAgainstFrame(benchmark::State &state)
{
    constexpr double frameSeconds = 1.0 / 60.0;
    VeloriaStack stack(nullptr, "veloriaStack");
    fillMarkedStack(stack, frameJpeg(), 10, spreadMark);
    stack.show();
    if (!QTest::qWaitForWindowExposed(&stack)) {
        state.SkipWithError("the widget was never exposed");
        return;
    }
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<long> faults;
    int next = 0;
    for (auto _ : state) {
        stack.changeDepth(wideDepth);
        next = (next + 7) % stackDepth;
        const long faultsStart = threadMinorFaults();
        const double cpuStart = threadSeconds();
        const auto start = Clock::now();
        stack.displayImage(next);
        const double seconds = secondsOf(start);
        cpu.push_back(threadSeconds() - cpuStart);
        faults.push_back(threadMinorFaults() - faultsStart);
        wall.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    const auto overFrame
        = std::count_if(wall.begin(), wall.end(), [&](double s) { return s > frameSeconds; });
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(faults.begin(), faults.end());
    state.counters["median_ms"] = wall[wall.size() / 2] * 1000.0;
    state.counters["worst_ms"] = wall.back() * 1000.0;
    state.counters["worst_cpu_ms"] = cpu.back() * 1000.0;
    state.counters["worst_faults"] = double(faults.back());
    state.SetLabel("rebuild at depth 20, 10 spread marks per image, shown");
    results.frameWorst = cpu.back() / frameSeconds;
    std::snprintf(results.frameDetail, sizeof results.frameDetail,
        "worst of %zu steps %.2f ms CPU; wall median %.2f ms, worst %.2f ms, %td over a frame; "
        "page faults median %ld, worst %ld; frame 16.7 ms",
        cpu.size(), cpu.back() * 1000.0, wall[wall.size() / 2] * 1000.0, wall.back() * 1000.0,
        overFrame, faults[faults.size() / 2], faults.back());
}

void BM_ShowCleanAgainstDrawBuffer(benchmark::State &state)
{
    const QByteArray &jpeg = frameJpeg();
    VeloriaStack stack(nullptr, "veloriaStack");
    fillMarkedStack(stack, jpeg);
    stack.show();
    if (!QTest::qWaitForWindowExposed(&stack)) {
        state.SkipWithError("the widget was never exposed");
        return;
    }
    stack.changeDepth(2);
    stack.displayImage(10);
    stack.displayImage(11);
    QImage target(640, 480, QImage::Format_RGB32);
    int next = 10;
    timeAgainst(
        state, "show clean image / draw cached buffer",
        [&] {
            stack.displayImage(next);
            next = next == 10 ? 11 : 10;
        },
        [&] {
            QPainter p(&target);
            p.drawImage(QPoint(0, 0), stack.displayPixmaps.at(next));
        });
}

} // namespace

BENCHMARK(BM_RebuildWideDepthAgainstDecode)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowCleanAgainstDrawBuffer)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildWideDepthSpreadMarksAgainstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    const QByteArray platform = " (" + QGuiApplication::platformName().toUtf8() + ")";
    if (results.rebuildRatio >= 0.0)
        reportGoal(("display rebuild at depth 20 / one decode" + platform).constData(),
            results.rebuildRatio, 1.0, "three nearby marks per image, widget hidden");
    if (results.frameWorst >= 0.0)
        reportGoal(("display rebuild at depth 20, 10 spread marks / frame" + platform).constData(),
            results.frameWorst, 1.0, results.frameDetail);
    benchmark::Shutdown();
    return 0;
}
