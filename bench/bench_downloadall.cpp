// "Download All" on a long server stack list: the press on the real main
// window, timed as long as it holds the event loop (its own handling and the
// events it posts), for 10,000 and 100,000 rows; the median of a few presses.
// The rows arrive as a job selection's reply brings them, from the stand-in
// service; filling the list is not timed. The service answers the first
// stack's path and file, so each press really starts a run, which halts at
// the second stack (the service has none) and is cancelled before the next
// press. The goals: the cost grows with the rows, no faster (100,000 rows
// against ten times 10,000), and 100,000 rows hold the loop under a second.
// A press that is slow already at 10,000 rows would take minutes at 100,000:
// the larger list is then not tried and both goals are missed.

#include "benchgoal.h"
#include "mainwindowtest.h"
#include "standinservice.h"
#include "veloriawin.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int smallRows = 10000;
constexpr int largeRows = 100000;
constexpr int smallPresses = 5;
constexpr int largePresses = 3;
// The larger list is tried only when a linear press would take it in about
// 3 s; one quadratic in the rows then takes at most 30 s.
constexpr double smallBudgetSeconds = 0.3;
// A press slower than this is not repeated.
constexpr double repeatBudgetSeconds = 5.0;
// How long the list, the run's start or its halt may take to come.
constexpr int waitMs = 60000;

StandinService *service = nullptr;
QString stacksFolder;
std::map<int, std::vector<double>> pressSeconds;

QString jobOf(int rows)
{
    return QStringLiteral("J%1").arg(rows);
}

QString stackLineOf(int row)
{
    return QStringLiteral("R7 %1 %2").arg(1000 + row).arg(2000 + 3 * row);
}

// The job's stack list, and the file of its first stack alone.
bool serveJob(int rows)
{
    QByteArray list;
    for (int row = 0; row < rows; ++row)
        list += stackLineOf(row).toLatin1() + '\n';
    const QString job = QStringLiteral("jobs/") + jobOf(rows);
    return service->put(job + QStringLiteral("/stacks.txt"), list)
        && service->put(job + QStringLiteral("/scope.txt"), "olympus\n")
        && service->put(QStringLiteral("stacks/") + stackLineOf(0), "a stack");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A window as the user has it once the job's stack list has arrived.
std::unique_ptr<VeloriaWin> windowListing(int rows)
{
    auto win = std::make_unique<VeloriaWin>();
    win->show();
    if (!QTest::qWaitForWindowExposed(win.get())
        || !QTest::qWaitFor([&] { return MainWindowTest::poolIsIdle(*win); }, waitMs))
        return nullptr;
    win->serverEdit->setText(service->host());
    win->listMode = QStringLiteral("1");
    auto *job = new QTreeWidgetItem(win->joblistView, QStringList { jobOf(rows) });
    QTest::mouseClick(win->joblistView->viewport(), Qt::LeftButton, {},
        MainWindowTest::centreOf(win->joblistView, win->joblistView->indexFromItem(job)));
    if (!QTest::qWaitFor(
            [&] {
                return win->serverstackBox->count() == rows && MainWindowTest::poolIsIdle(*win);
            },
            waitMs))
        return nullptr;
    return win;
}

// One press of "Download All" on a list with nothing selected; the seconds
// it held the event loop, or a negative value when every row was not queued.
double pressDownloadAll(VeloriaWin &win)
{
    win.serverstackBox->clearSelection();
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(win.dloadallButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return win.downloadQueue.size() == win.serverstackBox->count() ? seconds : -1;
}

// Waits for the run to store the first stack and halt at the second, then
// cancels it and takes the stack away, so that the next press starts alike.
bool haltAndReset(VeloriaWin &win)
{
    const QString first = QDir(stacksFolder).filePath(stackLineOf(0));
    const bool halted = QTest::qWaitFor(
        [&] { return QFile::exists(first) && MainWindowTest::poolIsIdle(win); }, waitMs);
    QTest::mouseClick(win.canceltransButton, Qt::LeftButton);
    return halted && QFile::remove(first) && win.downloadQueue.isEmpty();
}

void downloadAll(benchmark::State &state, int rows)
{
    std::vector<double> &samples = pressSeconds[rows];
    if (rows > smallRows) {
        const double small = median(pressSeconds[smallRows]);
        if (pressSeconds[smallRows].empty() || small > smallBudgetSeconds) {
            state.SkipWithError("not tried: the smaller list was too slow or failed");
            return;
        }
    }
    if (!serveJob(rows)) {
        state.SkipWithError("cannot write the job's stack list");
        return;
    }
    const std::unique_ptr<VeloriaWin> win = windowListing(rows);
    if (!win) {
        state.SkipWithError("the stack list did not arrive");
        return;
    }
    for (auto _ : state) {
        const double seconds = pressDownloadAll(*win);
        if (seconds < 0 || !haltAndReset(*win)) {
            state.SkipWithError("the press did not queue every row and start a run");
            break;
        }
        samples.push_back(seconds);
        state.SetIterationTime(seconds);
        if (seconds > repeatBudgetSeconds) {
            state.SkipWithError("too slow to repeat");
            break;
        }
    }
}
BENCHMARK_CAPTURE(downloadAll, rows10000, smallRows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(smallPresses);
BENCHMARK_CAPTURE(downloadAll, rows100000, largeRows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(largePresses);

void reportGoals()
{
    const std::vector<double> &small = pressSeconds[smallRows];
    const std::vector<double> &large = pressSeconds[largeRows];
    char detail[256];
    if (small.empty() || large.empty()) {
        std::snprintf(detail, sizeof detail,
            "100,000 rows not measured: 10,000 rows held the loop %.0f ms (median of %zu), "
            "over the %.0f ms that trying 100,000 allows",
            median(small) * 1e3, small.size(), smallBudgetSeconds * 1e3);
        const double missed = std::numeric_limits<double>::infinity();
        reportGoal("downloadall_linear", missed, 1.5, detail);
        reportGoal("downloadall_100000_rows", missed, 1.0, detail);
        return;
    }
    const double smallMedian = median(small);
    const double largeMedian = median(large);
    std::snprintf(detail, sizeof detail,
        "press held the loop %.1f ms for 100,000 rows (median of %zu), %.1f ms for 10,000 "
        "(median of %zu)",
        largeMedian * 1e3, large.size(), smallMedian * 1e3, small.size());
    reportGoal("downloadall_linear", largeMedian / (10 * smallMedian), 1.5, detail);
    reportGoal("downloadall_100000_rows", largeMedian / 1.0, 1.0, detail);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    StandinService standin;
    if (!standin.isRunning()
        || !MainWindowTest::prepareHome(home, standin.host(), QByteArrayLiteral("bench"))
        || !standin.put(QStringLiteral("version.txt"), "Zelva 3-D 1.7")) {
        std::fprintf(stderr, "the stand-in service or the home did not start\n");
        return 1;
    }
    service = &standin;
    stacksFolder = home.filePath(QStringLiteral("location/stacks"));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    reportGoals();
    return 0;
}
