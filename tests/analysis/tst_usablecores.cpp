/*
 * Tests how the program counts the cores it may use. coresOfCpuMax turns the "quota period" text
 * of a cgroup v2 cpu.max file into whole cores, with 0 meaning no limit. cgroupCoreLimit follows
 * the "0::" path from /proc/self/cgroup text below a given root and returns the tightest quota
 * along that path. usableCores combines the thread's CPU affinity with that quota. The path cases
 * build a temporary tree with root, app and app/worker, and the affinity case pins the test thread
 * and then restores it.
 */
#include "pinnedcpus.h"
#include "usablecores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

// Returns an empty array when the file cannot be opened, so on a system without /proc the cgroup
// text is simply empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestUsableCores : public QObject {
    Q_OBJECT
private slots:
    void cpuMax_data();
    void cpuMax();
    void tightestLimitOnThePath_data();
    void tightestLimitOnThePath();
    void followsAffinity_data();
    void followsAffinity();
};

void TestUsableCores::cpuMax_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("cores");

    // A "max" quota means unlimited and is reported as 0, just like unreadable text.
    QTest::newRow("no limit") << QByteArray("max 100000\n") << 0;
    QTest::newRow("two cores") << QByteArray("200000 100000\n") << 2;
    // 150000/100000 = 1.5 cores, rounded up to 2.
    QTest::newRow("one and a half, rounded up") << QByteArray("150000 100000\n") << 2;
    // 20000/100000 = 0.2 rounds up to 1, so a set quota never yields 0 cores.
    QTest::newRow("a fraction of one") << QByteArray("20000 100000") << 1;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("one field") << QByteArray("100000") << 0;
    QTest::newRow("not numbers") << QByteArray("lots often") << 0;
    // A zero period gives 0, the no-limit value, instead of dividing by zero.
    QTest::newRow("zero period") << QByteArray("100000 0") << 0;
}

void TestUsableCores::cpuMax()
{
    QFETCH(QByteArray, text);
    QFETCH(int, cores);
    QCOMPARE(coresOfCpuMax(text), cores);
}

void TestUsableCores::tightestLimitOnThePath_data()
{
    QTest::addColumn<QByteArray>("top"); // cpu.max of the root itself
    QTest::addColumn<QByteArray>("outer"); // cpu.max of /app
    QTest::addColumn<QByteArray>("inner"); // cpu.max of /app/worker
    QTest::addColumn<QByteArray>("procSelfCgroup");
    QTest::addColumn<int>("limit");

    // An empty text makes put() skip that file, so that level of the tree has no cpu.max at all.
    const QByteArray none;
    const QByteArray inWorker = "0::/app/worker\n";
    QTest::newRow("none set") << none << QByteArray("max 100000") << QByteArray("max 100000")
                              << inWorker << 0;
    QTest::newRow("own cgroup") << none << QByteArray("max 100000") << QByteArray("300000 100000")
                                << inWorker << 3;
    QTest::newRow("parent's, tighter")
        << none << QByteArray("100000 100000") << QByteArray("300000 100000") << inWorker << 1;
    QTest::newRow("parent's only") << none << QByteArray("200000 100000") << none << inWorker << 2;
    // Only the "0::" line counts; the v1 lines before it are ignored.
    QTest::newRow("beside the v1 lines")
        << none << none << QByteArray("400000 100000")
        << QByteArray("4:memory:/x\n1:cpu:/\n0::/app/worker\n") << 4;
    // A path of "/" consults only the root's cpu.max, so the quotas under /app do not apply here.
    QTest::newRow("in the root, which has none")
        << none << QByteArray("100000 100000") << QByteArray("100000 100000")
        << QByteArray("0::/\n") << 0;
    // Without a "0::" line no path is followed, and even the root's quota is ignored.
    QTest::newRow("no v2 cgroup") << QByteArray("100000 100000") << QByteArray("100000 100000")
                                  << QByteArray("100000 100000") << QByteArray("1:cpu:/app\n") << 0;
    // A container with a cgroup namespace of its own sees its cgroup as the
    // root, and its quota in the root's cpu.max.
    QTest::newRow("in the root of a container with a quota")
        << QByteArray("100000 100000") << none << none << QByteArray("0::/\n") << 1;
    // The result is the minimum over the root, /app and /app/worker: min(1, unlimited, 3) = 1.
    QTest::newRow("nested under the root's quota, tighter")
        << QByteArray("100000 100000") << QByteArray("max 100000") << QByteArray("300000 100000")
        << inWorker << 1;
    QTest::newRow("nested, tighter than the root's quota")
        << QByteArray("400000 100000") << none << QByteArray("200000 100000") << inWorker << 2;
}

void TestUsableCores::tightestLimitOnThePath()
{
    QFETCH(QByteArray, top);
    QFETCH(QByteArray, outer);
    QFETCH(QByteArray, inner);
    QFETCH(QByteArray, procSelfCgroup);
    QFETCH(int, limit);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("app/worker")));
    // Returns true for an empty text, so the QVERIFY calls pass when a file is left out on
    // purpose.
    const auto put = [&](const QString &file, const QByteArray &text) {
        if (text.isEmpty())
            return true;
        QFile out(root.filePath(file));
        return out.open(QIODevice::WriteOnly) && out.write(text) == text.size();
    };
    QVERIFY(put(QStringLiteral("cpu.max"), top));
    QVERIFY(put(QStringLiteral("app/cpu.max"), outer));
    QVERIFY(put(QStringLiteral("app/worker/cpu.max"), inner));

    QCOMPARE(cgroupCoreLimit(root.path(), procSelfCgroup), limit);
}

void TestUsableCores::followsAffinity_data()
{
    QTest::addColumn<int>("pinned");
    QTest::newRow("one core") << 1;
    QTest::newRow("two cores") << 2;
}

void TestUsableCores::followsAffinity()
{
    QFETCH(int, pinned);
    const std::vector<int> all = affinityCpus();
    if (int(all.size()) < pinned)
        QSKIP("fewer cores to run on than the case pins to");
    // Reads the real system's quota the same way, because usableCores also caps its count by it.
    const int quota = cgroupCoreLimit(
        QStringLiteral("/sys/fs/cgroup"), readAll(QStringLiteral("/proc/self/cgroup")));

    // Pins first, measures, then restores every core before any comparison, so a failing compare
    // cannot leave the thread pinned.
    QVERIFY(pinThreadTo(std::vector<int>(all.begin(), all.begin() + pinned)));
    const int cores = usableCores();
    QVERIFY(pinThreadTo(all));

    // For example, with 2 pinned cores and a quota of 1 the expected count is 1; with no quota it
    // is 2.
    QCOMPARE(cores, quota > 0 ? std::min(pinned, quota) : pinned);
    QCOMPARE(usableCores(), quota > 0 ? std::min(int(all.size()), quota) : int(all.size()));
}

QTEST_GUILESS_MAIN(TestUsableCores)
#include "tst_usablecores.moc"
