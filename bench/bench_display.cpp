// Stepping through a loaded stack must feel instant: a clean image is only the
// cached buffer drawn again, and even a full rebuild with a wide depth window
// over marked layers should cost no more than decoding the image once.

#include "veloriastack.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

namespace {

constexpr int stackDepth = 40;
constexpr int wideDepth = 20;

// Tissue-like texture: a few overlapping waves of stain density with grain and
// sensor noise on top, different for every seed.
QImage texturedFrame(unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> phase(0.0f, 6.2832f);
    std::normal_distribution<float> grain(0.0f, 12.0f);
    const float p1 = phase(random), p2 = phase(random), p3 = phase(random);

    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const float density = 0.5f
                + 0.25f * std::sin(x * 0.031f + p1) * std::cos(y * 0.027f + p2)
                + 0.2f * std::sin((x + y) * 0.011f + p3);
            const auto level
                = [&](float base) { return qBound(0, int(base * density + grain(random)), 255); };
            line[x] = qRgb(level(230.0f), level(150.0f), level(200.0f));
        }
    }
    return image;
}

QByteArray jpegOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

QImage decode(const QByteArray &jpeg)
{
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar *>(jpeg.constData()), int(jpeg.size()), "JPEG");
    return image;
}

// A stack of decoded frames, each with a few traced and measured marks.
void fillMarkedStack(VeloriaStack &stack, const QByteArray &jpeg)
{
    stack.resize(640, 480);
    stack.clearStack();
    for (int i = 0; i < stackDepth; ++i) {
        QImage image = decode(jpeg);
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
    static const QByteArray jpeg = jpegOf(texturedFrame(7));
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
        [&] { benchmark::DoNotOptimize(decode(jpeg)); });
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
