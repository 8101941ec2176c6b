#include "slidelookups.h"

#include "slidedatabase.h"
#include "slidelookupbudget.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Slides per statement: few round trips for a long list, statements the
// server parses in a moment.
constexpr qsizetype slidesPerStatement = 1000;

QString questionMarks(qsizetype count)
{
    QStringList marks;
    for (qsizetype k = 0; k < count; ++k)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// All of a chunk's slides in one statement, each row with the slide_id it
// holds; the rows of one slide come in the order the server gives them.
QString statementFor(qsizetype slides)
{
    return QStringLiteral("SELECT slide_id, strain, sex, age FROM rxtfp32 WHERE slide_id IN (%1)")
        .arg(questionMarks(slides));
}

// The same, each row numbered (from 1) by the first slide the server's
// collation finds it equal to, for a chunk whose rows hold a slide_id that
// is none of the slides asked for (another letter case, say). Far slower,
// so only then. Each slide is bound twice.
QString numberingStatementFor(qsizetype slides)
{
    return QStringLiteral(
        "SELECT FIELD(slide_id, %1), strain, sex, age FROM rxtfp32 WHERE slide_id IN (%1)")
        .arg(questionMarks(slides));
}

// The chunk's answers by the slide asked for; false when a row names a slide
// not asked for.
bool byAskedSlide(
    const QList<QStringList> &rows, const QStringList &chunk, QHash<QString, QStringList> &answers)
{
    const QSet<QString> asked(chunk.cbegin(), chunk.cend());
    for (const QStringList &row : rows) {
        if (!asked.contains(row.at(0)))
            return false;
        answers.insert(row.at(0), row.mid(1, 3));
    }
    return true;
}

// What the look-up thread hands over, and how the two threads meet.
struct LookupRun {
    std::mutex mutex;
    std::condition_variable ended;
    QHash<QString, QStringList> found;
    QSet<QString> answered;
    QString trouble; // why some slides were not answered
    bool done = false;
    bool abandoned = false; // the window stopped waiting
};

void lookUp(const std::shared_ptr<LookupRun> &run, const QStringList &slides,
    const SlideDbSettings &settings, const SlideLookupBudget &budget, const QString &connection)
{
    std::optional<SlideDatabase> db;
    QString trouble;
    for (qsizetype start = 0; start < slides.size(); start += slidesPerStatement) {
        {
            const std::lock_guard lock(run->mutex);
            if (run->abandoned)
                break;
        }
        if (budget.isSpent())
            break;
        if (!db) {
            db.emplace(connection, settings, budget.waitSeconds());
            if (!db->isOpen()) {
                trouble = db->failure().join(QLatin1Char(' '));
                break;
            }
        }
        const QStringList chunk = slides.mid(start, slidesPerStatement);
        bool lost = false;
        QString error;
        QHash<QString, QStringList> answers;
        auto rows = db->rows(statementFor(chunk.size()), chunk, &lost, &error);
        if (!lost && rows && !byAskedSlide(*rows, chunk, answers)) {
            answers.clear();
            rows = db->rows(numberingStatementFor(chunk.size()), chunk + chunk, &lost, &error);
            for (const QStringList &row : rows.value_or(QList<QStringList>())) {
                const int first = row.at(0).toInt();
                if (first >= 1 && first <= chunk.size())
                    answers.insert(chunk.at(first - 1), row.mid(1, 3));
            }
        }
        if (lost) {
            trouble = QStringLiteral("Lost the slide database: ") + error;
            break;
        }
        // A statement the server refuses answers its slides with nothing.
        const std::lock_guard lock(run->mutex);
        run->found.insert(answers);
        for (const QString &slide : chunk)
            run->answered.insert(slide);
    }
    db.reset();
    const std::lock_guard lock(run->mutex);
    run->trouble = trouble;
    run->done = true;
    run->ended.notify_all();
}

// Look-up threads the window stopped waiting for. Each of their driver's
// waits is cut to what their budget had left, and they start no statement
// once abandoned, so they end soon after; they are joined by the next reply,
// or before the application goes.
class Lingering {
public:
    static Lingering &threads()
    {
        static Lingering lingering;
        return lingering;
    }

    void keep(std::thread thread, std::shared_ptr<LookupRun> run)
    {
        const std::lock_guard lock(m_mutex);
        m_threads.push_back({ std::move(thread), std::move(run) });
        // Run before the driver's own clean-up, which was added earlier.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { threads().joinAll(); });
    }

    void joinEnded()
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            bool done = false;
            {
                const std::lock_guard runLock(it->run->mutex);
                done = it->run->done;
            }
            if (!done) {
                ++it;
                continue;
            }
            it->thread.join();
            it = m_threads.erase(it);
        }
    }

    void joinAll()
    {
        const std::lock_guard lock(m_mutex);
        for (Entry &entry : m_threads)
            entry.thread.join();
        m_threads.clear();
    }

    ~Lingering() { joinAll(); }

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<LookupRun> run;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_threads;
};

QString connectionName()
{
    static std::atomic<int> serial { 0 };
    return QStringLiteral("zelva-slide-lookups-%1").arg(++serial);
}

} // namespace

SlideLookups::SlideLookups(const QStringList &slides)
{
    Lingering::threads().joinEnded();
    QStringList distinct = slides;
    distinct.removeDuplicates();
    if (distinct.isEmpty())
        return;
    const SlideDbSettings settings = SlideDbSettings::current();
    const SlideLookupBudget budget(qint64(settings.connectSeconds) * 1000);
    auto run = std::make_shared<LookupRun>();
    std::thread thread(lookUp, run, distinct, settings, budget, connectionName());

    QString trouble;
    bool done = false;
    {
        std::unique_lock lock(run->mutex);
        done = run->ended.wait_for(lock, std::chrono::milliseconds(budget.millisecondsLeft()),
            [&run] { return run->done; });
        run->abandoned = !done;
        m_found = run->found;
        m_answered = run->answered;
        trouble = run->trouble;
    }
    if (done)
        thread.join();
    else
        Lingering::threads().keep(std::move(thread), std::move(run));

    const qsizetype unanswered = distinct.size() - m_answered.size();
    if (unanswered == 0)
        return;
    if (trouble.isEmpty())
        trouble = QStringLiteral("The slide database did not answer within %1 s")
                      .arg(settings.connectSeconds);
    qWarning("%s; %lld of %lld slides were not looked up.", qUtf8Printable(trouble),
        qlonglong(unanswered), qlonglong(distinct.size()));
}

std::optional<QStringList> SlideLookups::strainSexAge(const QString &slide, bool &unreachable) const
{
    unreachable = !m_answered.contains(slide);
    const auto found = m_found.constFind(slide);
    if (found == m_found.cend())
        return std::nullopt;
    return *found;
}

void SlideLookups::waitForLingering()
{
    Lingering::threads().joinAll();
}
