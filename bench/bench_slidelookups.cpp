// The slide-database look-ups of a 10,000-row job list against the private
// MariaDB server (scripts/bench.sh starts it): what the window waits for
// (SlideLookups of all the reply's slides, and each row's answer read from
// them), against the least a client can do for the same answers, measured
// in the same run - one connection, one statement naming all 10,000 slides
// through QSqlQuery, every row read. Both go through the server's socket;
// the median of a few runs each. The goal: the look-ups take at most twice
// the reference.

#include "benchgoal.h"
#include "privatemariadb.h"
#include "slidelookups.h"
#include "testhome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// Slides k with k % 7 == 0 get no row, so of these 10,000 slides, (10000 + 6) / 7 = 1429 are
// unanswered and 8571 must be answered.
constexpr int rows = 10000;
// Each benchmark runs exactly this many iterations. Of 7 times, the median is the fourth smallest.
constexpr int runs = 7;

// Set by main before seeding. seed and reference read the server and its password through it.
PrivateMariaDb *db = nullptr;
QStringList slides;
// Gets one entry per iteration that passed its check. After the runs, main takes the median of
// each vector.
std::vector<double> lookupSeconds;
std::vector<double> referenceSeconds;

// Takes a copy, so sorting leaves the caller's vector untouched. An even count yields the upper of
// the two middle values, and an empty vector yields 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Every seventh slide has no row, like a list with slides not yet recorded.
bool seed()
{
    // Clears the bench- rows left by earlier runs before inserting them again. If this fails, seed
    // fails.
    if (!db->removeSlides(QStringLiteral("bench-%")))
        return false;
    QString sql = QStringLiteral("INSERT INTO rxtfp32 (slide_id, strain, sex, age) VALUES ");
    QVariantList values;
    for (int k = 0; k < rows; ++k) {
        // Every slide is listed, recorded or not, so the look-ups also ask for the slides that
        // have no row.
        slides << QStringLiteral("bench-%1").arg(k);
        if (k % 7 == 0)
            continue;
        // Builds one multi-row INSERT with four placeholders per recorded slide. Only the first
        // group lacks the leading comma.
        sql += values.isEmpty() ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)");
        // Values follow the placeholder order: slide, strain, sex, age. For example, k = 1 gives
        // bench-1, strain-1, F, 1.
        values << slides.last() << QStringLiteral("strain-%1").arg(k % 50)
               << QString::fromLatin1(k % 2 ? "F" : "M") << k % 400;
    }
    return db->exec(sql, values);
}

int answeredRows(const SlideLookups &lookups)
{
    int answered = 0;
    bool unreachable = false;
    // Counts the slides for which strainSexAge returns true. The unreachable flag is passed but
    // never read.
    for (const QString &slide : std::as_const(slides)) {
        if (lookups.strainSexAge(slide, unreachable))
            ++answered;
    }
    return answered;
}

void lookUps(benchmark::State &state)
{
    const int expected = rows - (rows + 6) / 7;
    for (auto _ : state) {
        QElapsedTimer took;
        // The timer covers both building SlideLookups and reading each row's answer.
        took.start();
        const SlideLookups lookups(slides);
        const int answered = answeredRows(lookups);
        const double seconds = took.nsecsElapsed() * 1e-9;
        // A wrong count stops the benchmark, so no time is recorded for incomplete answers.
        if (answered != expected) {
            state.SkipWithError("not every slide was answered");
            break;
        }
        lookupSeconds.push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

// The same answers the least costly way: one statement for all slides.
void reference(benchmark::State &state)
{
    QStringList marks;
    // Makes one placeholder per slide. They are joined into an IN list that is bound positionally
    // below.
    for (int k = 0; k < rows; ++k)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("SELECT slide_id, strain, sex, age FROM rxtfp32 "
                                       "WHERE slide_id IN (%1)")
                            .arg(marks.join(QLatin1Char(',')));
    const int expected = rows - (rows + 6) / 7;
    for (auto _ : state) {
        QElapsedTimer took;
        took.start();
        int answered = 0;
        {
            // The connection is made and closed inside every timed pass, so connecting counts in
            // the reference time.
            QSqlDatabase direct
                = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("reference"));
            direct.setDatabaseName(QStringLiteral("rxtfp3"));
            direct.setUserName(
                qEnvironmentVariable("ZELVA_TEST_DB_USER", QStringLiteral("pallix")));
            direct.setPassword(db->password());
            direct.setHostName(QStringLiteral("localhost"));
            direct.setConnectOptions(
                QStringLiteral("UNIX_SOCKET=") + qEnvironmentVariable("ZELVA_TEST_DB_SOCKET"));
            if (direct.open()) {
                QSqlQuery query(direct);
                query.prepare(sql);
                for (int k = 0; k < rows; ++k)
                    query.bindValue(k, slides.at(k));
                if (query.exec()) {
                    while (query.next()) {
                        // A failed open, prepare or exec leaves answered at 0, which the check
                        // below reports as an error.
                        if (!query.value(1).toString().isEmpty())
                            ++answered;
                    }
                }
            }
            direct.close();
        }
        // Runs after the block has destroyed direct and query, because
        // QSqlDatabase::removeDatabase expects no live object to still use the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("reference"));
        const double seconds = took.nsecsElapsed() * 1e-9;
        if (answered != expected) {
            state.SkipWithError("the reference query did not answer every slide");
            break;
        }
        referenceSeconds.push_back(seconds);
        state.SetIterationTime(seconds);
    }
}

// Both benchmarks use manual time, so only the intervals measured with QElapsedTimer are reported.
BENCHMARK(reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);
BENCHMARK(lookUps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Home and settings point into a temporary directory, which is removed when home leaves scope
    // at the end of main.
    TestHome::useHome(home.path());
    TestHome::useSettingsFolder(home.filePath(QStringLiteral("config")));
    PrivateMariaDb database;
    db = &database;
    // Without a server, or if seeding fails, a GOAL line is still printed with an infinite ratio.
    // That line always misses the 2.0 limit, and the program exits 0.
    if (!database.isAvailable() || !seed()) {
        const QString why = database.isAvailable() ? QStringLiteral("seeding the slides failed")
                                                   : database.whyUnavailable();
        reportGoal("slidelookups_10000_rows", std::numeric_limits<double>::infinity(), 2.0,
            qPrintable(QStringLiteral("not measured: ") + why));
        return 0;
    }
    database.pointAtSocket();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes the seeded rows after both benchmarks have run.
    database.removeSlides(QStringLiteral("bench-%"));

    char detail[256];
    const double looked = median(lookupSeconds);
    const double direct = median(referenceSeconds);
    std::snprintf(detail, sizeof detail,
        "look-ups of 10,000 rows %.1f ms, one direct query %.1f ms (medians of %zu and %zu)",
        looked * 1e3, direct * 1e3, lookupSeconds.size(), referenceSeconds.size());
    // A benchmark stopped by an error may leave its vector empty. The ratio is then reported as
    // infinite, which also avoids dividing by a zero median.
    const bool measured = !lookupSeconds.empty() && !referenceSeconds.empty() && direct > 0;
    reportGoal("slidelookups_10000_rows",
        measured ? looked / direct : std::numeric_limits<double>::infinity(), 2.0, detail);
    SlideLookups::waitForLingering();
    return 0;
}
