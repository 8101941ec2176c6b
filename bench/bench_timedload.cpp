// The timed load must cost little more than decoding the stack's JPEGs: one
// decode, one processing pass and one display per image and per pass of the
// event loop. And once loaded, the window should hold not much more than the
// three buffers per image the stack widget keeps (image, mark layer, display).

#include "cameraframes.h"
#include "imagewindow.h"
#include "procstatus.h"
#include "stackfilewriter.h"
#include "stackneighborwin.h"
#include "statwindow.h"
#include "veloriastack.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>

namespace {

constexpr int stackDepth = 40;

struct BenchStack {
    QTemporaryDir dir;
    QString path;
    StackFileContents contents;
    qint64 fileSize = 0;

    BenchStack()
    {
        for (int i = 0; i < stackDepth; ++i)
            contents.jpegs << cameraFrameJpeg(i, stackDepth);
        path = dir.filePath(QStringLiteral("R1234 100 200"));
        writeStackFileTo(path, contents);
        fileSize = QFileInfo(path).size();
    }
};

const BenchStack &benchStack()
{
    static const BenchStack stack;
    return stack;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void decodeAll(const StackFileContents &contents)
{
    for (const QByteArray &jpeg : contents.jpegs) {
        const QImage image = decodeJpeg(jpeg);
        benchmark::DoNotOptimize(image.constBits());
    }
}

ImageWindow *openWindow(const QString &path)
{
    auto *window = new ImageWindow(nullptr, nullptr, false, {});
    window->veloriaStack->tempFile = path;
    window->veloriaStack->stackName = QStringLiteral("R1234 100 200");
    window->pixResX = window->pixResY = 0.16f;
    window->loadTemp();
    return window;
}

void closeWindow(ImageWindow *window)
{
    delete window->statWindow;
    delete window->neighborWindow;
    delete window;
}

// From "Load Stack" to infoFromStack.
void loadStack(ImageWindow *window)
{
    QEventLoop loop;
    QObject::connect(window, &ImageWindow::infoFromStack, &loop, &QEventLoop::quit);
    window->loadButton->click();
    loop.exec();
}

// Bytes of the distinct image buffers the stack widget holds.
qint64 heldImageBytes(const VeloriaStack *stack)
{
    QSet<qint64> seen;
    qint64 bytes = 0;
    for (const QList<QImage> *list : { &stack->images, &stack->markLayers, &stack->displayPixmaps })
        for (const QImage &image : *list)
            if (!image.isNull() && !seen.contains(image.cacheKey() >> 32)) {
                seen.insert(image.cacheKey() >> 32);
                bytes += image.sizeInBytes();
            }
    return bytes;
}

void BM_MemoryAfterLoad(benchmark::State &state)
{
    const BenchStack &stack = benchStack();
    const double budget = double(stackDepth) * 3.0 * cameraFrameWidth * cameraFrameHeight * 4.0
        + double(stack.fileSize);
    double peakRatio = 0.0;
    double heldRatio = 0.0;
    for (auto _ : state) {
        // Freed memory goes back to the system, so the peak counts what the
        // load itself needs.
        malloc_trim(0);
        resetPeak();
        const qint64 before = statusKiB("VmRSS:");
        ImageWindow *window = openWindow(stack.path);
        loadStack(window);
        const qint64 peak = statusKiB("VmHWM:");
        peakRatio = double(peak - before) * 1024.0 / budget;
        heldRatio
            = double(heldImageBytes(window->veloriaStack) + window->stackBuffer.size()) / budget;
        closeWindow(window);
    }
    state.counters["peak_rss_ratio"] = peakRatio;
    state.counters["held_images_ratio"] = heldRatio;
    state.counters["file_kib"] = double(stack.fileSize) / 1024.0;
    state.SetLabel("VmHWM minus VmRSS before, over 40 x 3 RGB32 buffers + file (goal <= 1.15)");
}
BENCHMARK(BM_MemoryAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TimedLoadAgainstDecode(benchmark::State &state)
{
    const BenchStack &stack = benchStack();
    double loadSeconds = 0.0;
    double decodeSeconds = 0.0;
    for (auto _ : state) {
        auto start = Clock::now();
        decodeAll(stack.contents);
        decodeSeconds += secondsSince(start);

        ImageWindow *window = openWindow(stack.path);
        start = Clock::now();
        loadStack(window);
        const double seconds = secondsSince(start);
        loadSeconds += seconds;
        state.SetIterationTime(seconds);
        closeWindow(window);
    }
    state.counters["decode_ms"] = decodeSeconds * 1000.0 / double(state.iterations());
    state.counters["ratio"] = loadSeconds / decodeSeconds;
    state.SetLabel("40 camera-like 640x480 JPEGs; ratio to decoding them (goal <= 2.0)");
}
BENCHMARK(BM_TimedLoadAgainstDecode)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchStack(); // made before any measuring
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
