// The local jobs file on disk: read without waiting, changed under its lock
// from what the file holds now, and what keeps it from use told.

#include "hostilefiles.h"
#include "localjobsstore.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

const LocalJobsStore::Change addingW = [](const QList<LocalJob> &jobs) {
    return LocalJobsFile::withStackFiled(jobs, QStringLiteral("A"), QStringLiteral("w"));
};

const LocalJobsStore::Change keeping = [](const QList<LocalJob> &jobs) { return jobs; };

// Whether the thread tid of this process is waiting in the system call number.
bool waitsIn(long tid, long number)
{
    const QByteArray call
        = TestFiles::readFile(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    return call.startsWith(QByteArray::number(qlonglong(number)) + ' ');
}

} // namespace

class TestLocalJobsStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void updateChangesWhatTheFileHoldsNow_data();
    void updateChangesWhatTheFileHoldsNow();
    void unusableFilesAreTold_data();
    void unusableFilesAreTold();
    void updateWaitsForTheLock();
    void createLeavesWhatIsThere();

private:
    QString jobsPath() const { return m_dir->filePath(QStringLiteral(".localjobs")); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLocalJobsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLocalJobsStore::updateChangesWhatTheFileHoldsNow_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>": no file
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("a stack added, in list order")
        << QByteArray("*B\ny\n*A\nx\n;") << true << QByteArray("*A\nw\nx\n*B\ny\n;");
    QTest::newRow("no file: made with the stack")
        << QByteArray("<none>") << true << QByteArray("*A\nw\n;");
    // The write proves the file takes bytes; they are the very bytes read.
    QTest::newRow("nothing changed: the same bytes")
        << QByteArray("*A\nx\n*B\nmore*text\n;") << false << QByteArray("*A\nx\n*B\nmore*text\n;");
    QTest::newRow("nothing changed, no end line: the same bytes")
        << QByteArray("*A\nx") << false << QByteArray("*A\nx");
    QTest::newRow("nothing changed, out of list order: put in order")
        << QByteArray("*B\ny\n*A\nx\n;") << false << QByteArray("*A\nx\n*B\ny\n;");
    QTest::newRow("nothing changed, no file: an empty file")
        << QByteArray("<none>") << false << QByteArray();
}

void TestLocalJobsStore::updateChangesWhatTheFileHoldsNow()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, adding);
    QFETCH(QByteArray, after);

    if (before != "<none>")
        QVERIFY(TestFiles::writeFile(jobsPath(), before));
    QCOMPARE(LocalJobsStore::update(jobsPath(), adding ? addingW : keeping), QString());
    QCOMPARE(TestFiles::readFile(jobsPath()), after);
    QVERIFY(QFileInfo(LocalJobsStore::lockPath(jobsPath())).isFile());
}

void TestLocalJobsStore::unusableFilesAreTold_data()
{
    QTest::addColumn<QString>("inTheWay"); // what stands under which name
    QTest::addColumn<QString>("problem"); // {jobs}, {lock}: the paths

    QTest::newRow("a folder as the jobs file")
        << "jobs folder"
        << "the local jobs file {jobs} cannot be read (it is not a regular file)";
    QTest::newRow("a FIFO as the jobs file")
        << "jobs fifo"
        << "the local jobs file {jobs} cannot be read (it is not a regular file)";
    QTest::newRow("the jobs file unreadable")
        << "jobs 000"
        << "the local jobs file {jobs} cannot be read (Permission denied)";
    QTest::newRow("a folder as the lock file")
        << "lock folder"
        << "the lock file {lock} cannot be used (Is a directory)";
    QTest::newRow("a FIFO as the lock file")
        << "lock fifo"
        << "the lock file {lock} cannot be used (it is not a regular file)";
    QTest::newRow("the home folder closed to writing")
        << "home 500"
        << "the local jobs file {jobs} cannot be written (Permission denied)";
}

// Nothing waits on what stands under the names, and the jobs file keeps its
// bytes.
void TestLocalJobsStore::unusableFilesAreTold()
{
    QFETCH(QString, inTheWay);
    QFETCH(QString, problem);

    const QByteArray jobs("*A\nx\n;");
    // Root would pass every permission bit; this thread works as nobody, in a
    // home of nobody's.
    FileAccessAsNobody asNobody;
    QVERIFY(asNobody.active());
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString path = home.filePath(QStringLiteral(".localjobs"));
    const QString lock = LocalJobsStore::lockPath(path);
    problem.replace(QStringLiteral("{jobs}"), path).replace(QStringLiteral("{lock}"), lock);
    const QString target = inTheWay.startsWith(QLatin1String("lock")) ? lock : path;
    std::unique_ptr<FifoGuard> fifo;
    if (target == lock || inTheWay == QLatin1String("jobs 000"))
        QVERIFY(TestFiles::writeFile(path, jobs));
    if (inTheWay.endsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkdir(target));
    if (inTheWay.endsWith(QLatin1String("fifo"))) {
        fifo = std::make_unique<FifoGuard>(target);
        QVERIFY(fifo->made());
    }
    if (inTheWay == QLatin1String("jobs 000"))
        QVERIFY(QFile::setPermissions(path, {}));
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (inTheWay == QLatin1String("home 500")) {
        QVERIFY(TestFiles::writeFile(path, jobs) && TestFiles::writeFile(lock, QByteArray()));
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::ExeOwner));
    }

    QCOMPARE(LocalJobsStore::update(path, addingW), problem);
    if (fifo)
        QVERIFY(!fifo->releasedAReader());
    QVERIFY(QFile::setPermissions(home.path(), open));
    if (QFileInfo(path).isFile()) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(TestFiles::readFile(path), jobs);
    }
}

// A second copy of the program waits while the first holds the lock, and
// then changes what the first left.
void TestLocalJobsStore::updateWaitsForTheLock()
{
    QVERIFY(TestFiles::writeFile(jobsPath(), "*A\nx\n;"));
    const int held = ::open(QFile::encodeName(LocalJobsStore::lockPath(jobsPath())).constData(),
        O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);

    std::atomic<long> tid { 0 };
    QString problem = QStringLiteral("not done");
    std::thread second([&] {
        tid = long(::syscall(SYS_gettid));
        problem = LocalJobsStore::update(jobsPath(), addingW);
    });
    QTRY_VERIFY(tid != 0 && waitsIn(tid, SYS_flock));
    // Meanwhile the first copy writes.
    QVERIFY(TestFiles::writeFile(jobsPath(), "*A\nx\n*B\ny\n;"));
    QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray("*A\nx\n*B\ny\n;"));
    ::close(held);
    second.join();

    QCOMPARE(problem, QString());
    QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray("*A\nw\nx\n*B\ny\n;"));
}

void TestLocalJobsStore::createLeavesWhatIsThere()
{
    QCOMPARE(LocalJobsStore::create(jobsPath()), QString());
    QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray());
    QVERIFY(TestFiles::writeFile(jobsPath(), "*A\nx\n;"));
    QVERIFY(LocalJobsStore::create(jobsPath())
                .startsWith(QStringLiteral("the local jobs file ") + jobsPath()
                    + QStringLiteral(" cannot be created (")));
    QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray("*A\nx\n;"));
}

QTEST_GUILESS_MAIN(TestLocalJobsStore)
#include "tst_localjobsstore.moc"
