// The timed load must cost little more than decoding the stack's JPEGs: one
// decode, one processing pass and one display per image and per pass of the
// event loop, measured with the window shown as the user sees it, against the
// decoder's own speed (the same bytes into one reused image, on one thread).
// The load decodes on helper threads ahead of its passes, as many as the cores
// it may use allow, so it is measured with the process held to one core, to
// two and to all it was given, for the demo's largest sample stack and for 40
// camera frames. A user's first "Load Stack" runs in a process that has done
// nothing yet, so that load is timed in a fresh child process of this program
// too. Decoding into fresh images kept alive, as the load keeps them, is
// printed beside each (for the first load, in fresh processes too): most of
// a load's extra cost is the first touch of fresh memory. And once loaded,
// the window should hold not much more than the three buffers per image the
// stack widget keeps (image, mark layer, display).

#include "benchgoal.h"
#include "cameraframes.h"
#include "imagewindow.h"
#include "procstatus.h"
#include "sampledata.h"
#include "stackfile.h"
#include "stackfilewriter.h"
#include "stackneighborwin.h"
#include "statwindow.h"
#include "usablecores.h"
#include "veloriastack.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int cameraDepth = 40;

struct BenchStack {
    QString name; // as the goal lines name it
    QString path;
    QVector<QByteArray> jpegs; // the stack's own images, as the load decodes them
    qint64 fileSize = 0;
};

// The stack's own images out of a stack file.
QVector<QByteArray> stackJpegs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    StackInfo info;
    const StackFile::Layout layout = StackFile::readLayout(bytes, info);
    QVector<QByteArray> jpegs;
    for (int j = 0; layout.ok && j < layout.imageCount; ++j) {
        const StackFile::ByteRange range = layout.range(j);
        jpegs.append(bytes.mid(range.begin, range.length));
    }
    return jpegs;
}

BenchStack finished(BenchStack stack)
{
    stack.jpegs = stackJpegs(stack.path);
    stack.fileSize = QFileInfo(stack.path).size();
    return stack;
}

struct BenchStacks {
    QTemporaryDir dir;
    std::vector<BenchStack> stacks;

    BenchStacks()
    {
        // The demo's data: its largest stack file, one with neighbour images.
        QString error;
        const QString data = dir.filePath(QStringLiteral("sample"));
        if (!writeSampleData(data, 1, &error))
            std::fprintf(stderr, "no sample data: %s\n", qPrintable(error));
        const QFileInfoList files
            = QDir(data + QStringLiteral("/stacks")).entryInfoList(QDir::Files, QDir::Size);
        BenchStack sample;
        sample.path = files.value(0).filePath();
        sample = finished(sample);
        sample.name = QStringLiteral("%1-image sample stack").arg(sample.jpegs.size());
        stacks.push_back(sample);

        StackFileContents contents;
        for (int i = 0; i < cameraDepth; ++i)
            contents.jpegs << cameraFrameJpeg(i, cameraDepth);
        BenchStack camera;
        camera.path = dir.filePath(QStringLiteral("R1234 100 200"));
        writeStackFileTo(camera.path, contents);
        camera = finished(camera);
        camera.name = QStringLiteral("%1 camera frames").arg(camera.jpegs.size());
        stacks.push_back(camera);
    }
};

const BenchStacks &benchStacks()
{
    static const BenchStacks stacks;
    return stacks;
}

enum StackIndex { sampleStack = 0, cameraStack = 1 };

// The CPUs the process was given, as it started.
const std::vector<int> &givenCpus()
{
    static const std::vector<int> cpus = affinityCpus();
    return cpus;
}

// Holds every thread of the process to the first count of the given CPUs
// (all of them for 0); threads started later inherit it from their starter.
int pinProcess(int count)
{
    const std::vector<int> &cpus = givenCpus();
    const int used = count > 0 ? std::min<int>(count, int(cpus.size())) : int(cpus.size());
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int k = 0; k < used; ++k)
        CPU_SET(cpus[std::size_t(k)], &set);
    const QStringList threads
        = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads)
        sched_setaffinity(pid_t(thread.toInt()), sizeof set, &set);
    sched_setaffinity(0, sizeof set, &set);
    return used;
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
void decodeWarm(const QVector<QByteArray> &jpegs, QImage &reused)
{
    for (const QByteArray &jpeg : jpegs) {
        QByteArray bytes = QByteArray::fromRawData(jpeg.constData(), jpeg.size());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader(&buffer, "JPEG").read(&reused);
        benchmark::DoNotOptimize(reused.constBits());
    }
}

double warmDecodeMs(const QVector<QByteArray> &jpegs, QImage &reused)
{
    const auto start = Clock::now();
    decodeWarm(jpegs, reused);
    return secondsSince(start) * 1000.0;
}

// Every image into a fresh one, all kept until the last is in, as the load
// keeps them.
void decodeFreshKept(const QVector<QByteArray> &jpegs)
{
    QList<QImage> kept;
    kept.reserve(jpegs.size());
    for (const QByteArray &jpeg : jpegs)
        kept.append(decodeJpeg(jpeg));
    benchmark::DoNotOptimize(kept.constLast().constBits());
}

// Shown and exposed, as "Analyze" leaves it in front of the user.
ImageWindow *openWindow(const QString &path)
{
    auto *window = new ImageWindow(nullptr, nullptr, false, {});
    window->veloriaStack->tempFile = path;
    window->veloriaStack->stackName = QFileInfo(path).fileName();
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

// From "Load Stack" to infoFromStack, in milliseconds.
double loadStackMs(ImageWindow *window)
{
    QEventLoop loop;
    QObject::connect(window, &ImageWindow::infoFromStack, &loop, &QEventLoop::quit);
    const auto start = Clock::now();
    window->loadButton->click();
    loop.exec();
    return secondsSince(start) * 1000.0;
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

constexpr double peakGoal = 1.15;
constexpr double firstLoadGoal = 1.6;
constexpr int freshRuns = 7;

// Load / warm decode goals by the cores the load may use.
double loadGoal(int cores, StackIndex stack)
{
    if (cores <= 1)
        return 1.6;
    if (cores < 4)
        return 1.3;
    return stack == sampleStack ? 1.0 : 0.8;
}

QByteArray coresText(int wanted, int used)
{
    if (wanted == 0)
        return "all " + QByteArray::number(used) + " cores";
    return QByteArray::number(used) + (used == 1 ? " core" : " cores");
}

void BM_MemoryAfterLoad(benchmark::State &state)
{
    const BenchStack &stack = benchStacks().stacks[cameraStack];
    const double budget
        = double(stack.jpegs.size()) * 3.0 * cameraFrameWidth * cameraFrameHeight * 4.0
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
        loadStackMs(window);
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

// Arguments: the cores to hold the process to (0: all it was given) and the
// stack. The decode and the load run in turn in every iteration, so both see
// the same machine; each first runs once untimed, so no one-off start-up cost
// lands on one of them. The goal is the median of the iterations' ratios,
// which a burst of other work on the machine during one iteration does not
// move.
void BM_TimedLoadAgainstDecode(benchmark::State &state)
{
    const int wanted = int(state.range(0));
    const auto which = StackIndex(state.range(1));
    const BenchStack &stack = benchStacks().stacks[std::size_t(which)];
    const int cores = pinProcess(wanted);
    std::vector<double> loadMs, warmMs, freshMs, ratios;
    long loadFaults = 0;
    QImage reused;
    decodeWarm(stack.jpegs, reused);
    decodeFreshKept(stack.jpegs);
    ImageWindow *first = openWindow(stack.path);
    loadStackMs(first);
    closeWindow(first);
    for (auto _ : state) {
        warmMs.push_back(warmDecodeMs(stack.jpegs, reused));

        auto start = Clock::now();
        decodeFreshKept(stack.jpegs);
        freshMs.push_back(secondsSince(start) * 1000.0);

        ImageWindow *window = openWindow(stack.path);
        const long faultsBefore = minorFaults();
        loadMs.push_back(loadStackMs(window));
        loadFaults += minorFaults() - faultsBefore;
        ratios.push_back(loadMs.back() / warmMs.back());
        state.SetIterationTime(loadMs.back() / 1000.0);
        closeWindow(window);
    }
    pinProcess(0);
    const double ratio = median(ratios);
    state.counters["cores"] = cores;
    state.counters["warm_decode_ms"] = median(warmMs);
    state.counters["load_ms"] = median(loadMs);
    state.counters["ratio"] = ratio;
    state.counters["load_page_faults"] = double(loadFaults) / double(state.iterations());
    const QByteArray label = stack.name.toUtf8() + ", " + coresText(wanted, cores);
    state.SetLabel(label.toStdString());
    char detail[220];
    std::snprintf(detail, sizeof detail,
        "medians: load %.1f ms; warm decode (one reused image) %.1f ms; decode into fresh "
        "images kept %.1f ms (load / fresh %.3f)",
        median(loadMs), median(warmMs), median(freshMs), median(loadMs) / median(freshMs));
    const QByteArray name = "timed load / warm decode, " + label;
    reportGoal(name.constData(), ratio, loadGoal(cores, which), detail);
}
BENCHMARK(BM_TimedLoadAgainstDecode)
    ->ArgsProduct({ { 1, 2, 0 }, { sampleStack, cameraStack } })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// The children: one load in a process that has done nothing else, or the
// stack's images decoded into fresh images kept, once the decoder has run;
// the time on standard output.
int firstLoad(const QString &path)
{
    ImageWindow *window = openWindow(path);
    const double ms = loadStackMs(window);
    closeWindow(window);
    std::printf("%.3f\n", ms);
    return 0;
}

int freshDecode(const QString &path)
{
    const QVector<QByteArray> jpegs = stackJpegs(path);
    if (jpegs.isEmpty())
        return 1;
    QImage reused;
    decodeWarm({ jpegs.first() }, reused);
    const auto start = Clock::now();
    decodeFreshKept(jpegs);
    std::printf("%.3f\n", secondsSince(start) * 1000.0);
    return 0;
}

// A child's time in milliseconds, or 0 when it failed.
double childMs(const char *mode, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(mode), path });
    bool ok = false;
    const double ms = child.waitForFinished(120000) && child.exitCode() == 0
        ? child.readAllStandardOutput().trimmed().toDouble(&ok)
        : 0.0;
    return ok ? ms : 0.0;
}

// The first load of a session, each in a fresh child process, against the
// warm decode measured here between the children. Beside it, the decode into
// fresh images in fresh processes, run after all the loads so that none of
// them finds the memory a decoding child has just given back: what fresh
// memory costs on this machine (far more on a virtual machine whose host
// backs memory given back only when it is touched again).
void BM_FirstLoadInFreshProcess(benchmark::State &state)
{
    const auto which = StackIndex(state.range(0));
    const BenchStack &stack = benchStacks().stacks[std::size_t(which)];
    std::vector<double> loadMs, warmMs, freshMs, ratios;
    QImage reused;
    decodeWarm(stack.jpegs, reused);
    for (auto _ : state) {
        warmMs.push_back(warmDecodeMs(stack.jpegs, reused));
        const double ms = childMs("--first-load", stack.path);
        if (ms <= 0.0) {
            state.SkipWithError("the child's load failed");
            return;
        }
        loadMs.push_back(ms);
        ratios.push_back(ms / warmMs.back());
        state.SetIterationTime(ms / 1000.0);
    }
    for (std::size_t i = 0; i < loadMs.size(); ++i) {
        freshMs.push_back(childMs("--fresh-decode", stack.path));
        if (freshMs.back() <= 0.0) {
            state.SkipWithError("the child's decode failed");
            return;
        }
    }
    const double ratio = median(ratios);
    state.counters["first_load_ms"] = median(loadMs);
    state.counters["warm_decode_ms"] = median(warmMs);
    state.counters["fresh_decode_ms"] = median(freshMs);
    state.counters["ratio"] = ratio;
    const QByteArray label = stack.name.toUtf8() + ", all " + QByteArray::number(givenCpus().size())
        + " cores, fresh process";
    state.SetLabel(label.toStdString());
    char detail[260];
    std::snprintf(detail, sizeof detail,
        "medians of %zu children: first load %.1f ms (%.1f..%.1f); warm decode %.1f ms; decode "
        "into fresh images in a fresh process %.1f ms (%.1f..%.1f)",
        loadMs.size(), median(loadMs), *std::min_element(loadMs.begin(), loadMs.end()),
        *std::max_element(loadMs.begin(), loadMs.end()), median(warmMs), median(freshMs),
        *std::min_element(freshMs.begin(), freshMs.end()),
        *std::max_element(freshMs.begin(), freshMs.end()));
    const QByteArray name = "first load / warm decode, " + label;
    reportGoal(name.constData(), ratio, firstLoadGoal, detail);
}
BENCHMARK(BM_FirstLoadInFreshProcess)
    ->Arg(sampleStack)
    ->Arg(cameraStack)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(freshRuns);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-load") == 0)
        return firstLoad(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--fresh-decode") == 0)
        return freshDecode(QString::fromLocal8Bit(argv[2]));
    givenCpus();
    benchStacks(); // made before any measuring
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
