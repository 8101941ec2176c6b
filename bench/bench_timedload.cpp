// The timed load must cost little more than decoding the stack's JPEGs: one
// decode, one processing pass and one display per image and per pass of the
// event loop, measured with the window shown as the user sees it, against the
// decoder's own speed (the same bytes into one reused image, on one thread;
// the load decodes on two helper threads ahead of its passes). Decoding into 40
// fresh images kept alive, as the load keeps them, is printed beside it: most
// of its extra cost is the first touch of fresh memory. And once loaded, the
// window should hold not much more than the three buffers per image the stack
// widget keeps (image, mark layer, display).

#include "benchgoal.h"
#include "cameraframes.h"
#include "imagewindow.h"
#include "procstatus.h"
#include "stackfilewriter.h"
#include "stackneighborwin.h"
#include "statwindow.h"
#include "veloriastack.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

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

// First touches of fresh memory show up as minor page faults.
long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The decoder at its fastest: every image into the same, already touched one.
void decodeWarm(const StackFileContents &contents, QImage &reused)
{
    for (const QByteArray &jpeg : contents.jpegs) {
        QByteArray bytes = QByteArray::fromRawData(jpeg.constData(), jpeg.size());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader(&buffer, "JPEG").read(&reused);
        benchmark::DoNotOptimize(reused.constBits());
    }
}

// Every image into a fresh one, all kept until the last is in, as the load
// keeps them.
void decodeFreshKept(const StackFileContents &contents)
{
    QList<QImage> kept;
    kept.reserve(contents.jpegs.size());
    for (const QByteArray &jpeg : contents.jpegs)
        kept.append(decodeJpeg(jpeg));
    benchmark::DoNotOptimize(kept.constLast().constBits());
}

// Shown and exposed, as "Analyze" leaves it in front of the user.
ImageWindow *openWindow(const QString &path)
{
    auto *window = new ImageWindow(nullptr, nullptr, false, {});
    window->veloriaStack->tempFile = path;
    window->veloriaStack->stackName = QStringLiteral("R1234 100 200");
    window->pixResX = window->pixResY = 0.16f;
    window->loadTemp();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        std::printf("the analysis window was never exposed\n");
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

constexpr double peakGoal = 1.15;
constexpr double loadGoal = 1.6;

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
    char detail[160];
    std::snprintf(detail, sizeof detail,
        "VmHWM minus VmRSS before, over 40 x 3 RGB32 buffers + file; held images %.3f", heldRatio);
    reportGoal("timed load peak memory", peakRatio, peakGoal, detail);
}
BENCHMARK(BM_MemoryAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The three are run in turn in every iteration, so all see the same machine;
// each first runs once untimed, so no one-off start-up cost lands on one of
// them. The goal is the median of the iterations' ratios, which a burst of
// other work on the machine during one iteration does not move.
void BM_TimedLoadAgainstDecode(benchmark::State &state)
{
    const BenchStack &stack = benchStack();
    std::vector<double> loadMs, warmMs, freshMs, ratios;
    long loadFaults = 0;
    QImage reused;
    decodeWarm(stack.contents, reused);
    decodeFreshKept(stack.contents);
    ImageWindow *first = openWindow(stack.path);
    loadStack(first);
    closeWindow(first);
    for (auto _ : state) {
        auto start = Clock::now();
        decodeWarm(stack.contents, reused);
        warmMs.push_back(secondsSince(start) * 1000.0);

        start = Clock::now();
        decodeFreshKept(stack.contents);
        freshMs.push_back(secondsSince(start) * 1000.0);

        ImageWindow *window = openWindow(stack.path);
        const long faultsBefore = minorFaults();
        start = Clock::now();
        loadStack(window);
        const double seconds = secondsSince(start);
        loadFaults += minorFaults() - faultsBefore;
        loadMs.push_back(seconds * 1000.0);
        ratios.push_back(loadMs.back() / warmMs.back());
        state.SetIterationTime(seconds);
        closeWindow(window);
    }
    const double ratio = median(ratios);
    state.counters["warm_decode_ms"] = median(warmMs);
    state.counters["fresh_decode_ms"] = median(freshMs);
    state.counters["load_ms"] = median(loadMs);
    state.counters["ratio"] = ratio;
    state.counters["load_page_faults"] = double(loadFaults) / double(state.iterations());
    state.SetLabel("40 camera-like 640x480 JPEGs, window shown; medians");
    char detail[220];
    std::snprintf(detail, sizeof detail,
        "medians: load %.1f ms; warm decode (one reused image) %.1f ms; decode into 40 fresh "
        "images kept %.1f ms (load / fresh %.3f)",
        median(loadMs), median(warmMs), median(freshMs), median(loadMs) / median(freshMs));
    reportGoal("timed load / warm decode", ratio, loadGoal, detail);
}
BENCHMARK(BM_TimedLoadAgainstDecode)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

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
