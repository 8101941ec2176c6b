// Stepping through a loaded stack must feel instant: a clean image is only the
// cached buffer drawn again, and even a full rebuild with a wide depth window
// over marked layers should cost no more than decoding the image once.

#include "cameraframes.h"
#include "veloriastack.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int stackDepth = 40;
constexpr int wideDepth = 20;

// A stack of decoded frames, each with a few traced and measured marks.
void fillMarkedStack(VeloriaStack &stack, const QByteArray &jpeg)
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
        for (int m = 0; m < 3; ++m) {
            const QPoint at(40 + 13 * i + 50 * m, 60 + 9 * i);
            QTest::mousePress(&stack, Qt::LeftButton, {}, at);
            QTest::mouseMove(&stack, at + QPoint(20, 0));
            QTest::mouseMove(&stack, at + QPoint(20, 15));
            QTest::mouseRelease(&stack, Qt::LeftButton, {}, at + QPoint(0, 15));
        }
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

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
