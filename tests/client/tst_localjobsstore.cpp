// The local jobs file on disk: read without waiting, changed under its lock
// from what the file holds now, never written when nothing changes, and what
// keeps it from use told.

#include "filelock.h"
#include "hostilefiles.h"
#include "localjobsstore.h"
#include "lockholder.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstddef>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>

namespace {

const LocalJobsEdit::Edit addingW { LocalJobsEdit::Placing::Filed, { { "A", { "w" } } } };

const LocalJobsEdit::Edit keeping { LocalJobsEdit::Placing::Filed, {} };

// The file's inode and change time: a file written anew, or replaced by
// renaming, changes either.
QString identity(const QString &path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2.%3")
        .arg(status.st_ino)
        .arg(status.st_ctim.tv_sec)
        .arg(status.st_ctim.tv_nsec);
}

#if defined(__x86_64__)
constexpr unsigned thisArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned thisArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned thisArch = 0;
#endif

// From here on the kernel answers this thread's flock() with error, as a
// file system without locks does (NFS without its lock service, some FUSE
// file systems). The other threads keep their locks.
bool flockFailsHereWith(int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program { static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter };
    return thisArch != 0 && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The console warnings while this lives.
class WarningLog {
public:
    WarningLog()
    {
        s_warnings.clear();
        s_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() { qInstallMessageHandler(s_previous); }
    static QStringList taken()
    {
        const QMutexLocker locker(&s_mutex);
        return s_warnings;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtWarningMsg)
            return;
        const QMutexLocker locker(&s_mutex);
        s_warnings << message;
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_warnings;
};

} // namespace

class TestLocalJobsStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void updateChangesWhatTheFileHoldsNow_data();
    void updateChangesWhatTheFileHoldsNow();
    void unusableFilesAreTold_data();
    void unusableFilesAreTold();
    void fileOverTheBoundIsNeverRewritten_data();
    void fileOverTheBoundIsNeverRewritten();
    void updateWaitsBrieflyForAnotherProgram();
    void lockHeldByAnotherProgramIsToldWithinTheBound();
    void fileSystemWithoutLocksGoesOnWithOneWarning_data();
    void fileSystemWithoutLocksGoesOnWithOneWarning();
    void createTakesTheFileAnotherCopyMade();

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
    QTest::addColumn<QByteArray>("after"); // "<none>": no file

    QTest::newRow("a stack added in its place")
        << QByteArray("*A\nx\n*B\ny\n;") << true << QByteArray("*A\nw\nx\n*B\ny\n;");
    QTest::newRow("a stack added to a file with more after its end line")
        << QByteArray("*A\nx\n;junk") << true << QByteArray("*A\nw\nx\n;");
    // What the reader takes from odd lines is what is written back.
    QTest::newRow("a stack added beside a second \"*\" and a carriage return")
        << QByteArray("*A*old\nx\r\n;") << true << QByteArray("*A\nw\nx\r\n;");
    QTest::newRow("a stack added beside a line read in two pieces")
        << QByteArray("*A\n" + QByteArray(120, 'y') + "\n;") << true
        << QByteArray("*A\nw\n" + QByteArray(99, 'y') + "\n" + QByteArray(21, 'y') + "\n;");
    QTest::newRow("a stack added to a file without its end line")
        << QByteArray("*A\nx") << true << QByteArray("*A\nw\nx\n;");
    QTest::newRow("a stack added to a file whose first line is no job line")
        << QByteArray("x\n*A\ny\n;") << true << QByteArray("*A\nw\n;");
    QTest::newRow("no file: made with the stack")
        << QByteArray("<none>") << true << QByteArray("*A\nw\n;");
    QTest::newRow("nothing changed: the file as it was")
        << QByteArray("*A\nx\n*B\nmore*text\n;") << false << QByteArray("*A\nx\n*B\nmore*text\n;");
    QTest::newRow("nothing changed, no end line: the file as it was")
        << QByteArray("*A\nx") << false << QByteArray("*A\nx");
    QTest::newRow("nothing changed, out of list order: the file as it was")
        << QByteArray("*B\ny\n*A\nx\n;") << false << QByteArray("*B\ny\n*A\nx\n;");
    QTest::newRow("the stack there already: the file as it was")
        << QByteArray("*A\nw\n;") << true << QByteArray("*A\nw\n;");
    QTest::newRow("nothing changed, no file: still none")
        << QByteArray("<none>") << false << QByteArray("<none>");
}

// A file that the change leaves as it is is not written at all.
void TestLocalJobsStore::updateChangesWhatTheFileHoldsNow()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, adding);
    QFETCH(QByteArray, after);

    if (before != "<none>")
        QVERIFY(TestFiles::writeFile(jobsPath(), before));
    const QString was = identity(jobsPath());
    // Far enough apart for the file system's clock to tell a new write.
    QTest::qWait(20);
    QCOMPARE(LocalJobsStore::update(jobsPath(), adding ? addingW : keeping), QString());
    if (after == "<none>")
        QVERIFY(!QFileInfo::exists(jobsPath()));
    else
        QCOMPARE(TestFiles::readFile(jobsPath()), after);
    QCOMPARE(identity(jobsPath()) == was, before == after);
    QVERIFY(QFileInfo(LocalJobsStore::lockPath(jobsPath())).isFile());
}

void TestLocalJobsStore::unusableFilesAreTold_data()
{
    QTest::addColumn<QString>("inTheWay"); // what stands under which name
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("problem"); // {jobs}, {lock}: the paths

    QTest::newRow("a folder as the jobs file")
        << "jobs folder" << true
        << "the local jobs file {jobs} cannot be read (it is not a regular file)";
    QTest::newRow("a FIFO as the jobs file")
        << "jobs fifo" << true
        << "the local jobs file {jobs} cannot be read (it is not a regular file)";
    QTest::newRow("the jobs file unreadable")
        << "jobs 000" << true << "the local jobs file {jobs} cannot be read (Permission denied)";
    QTest::newRow("a folder as the lock file")
        << "lock folder" << true << "the lock file {lock} cannot be used (Is a directory)";
    QTest::newRow("a FIFO as the lock file")
        << "lock fifo" << true << "the lock file {lock} cannot be used (it is not a regular file)";
    QTest::newRow("a symbolic link to a file as the lock file")
        << "lock link" << true
        << "the lock file {lock} cannot be used (Too many levels of symbolic links)";
    QTest::newRow("a symbolic link to nowhere as the lock file")
        << "lock dangling" << true
        << "the lock file {lock} cannot be used (Too many levels of symbolic links)";
    QTest::newRow("the home folder closed to writing")
        << "home 500" << true << "the local jobs file {jobs} cannot be written (Permission denied)";
    // Nothing is written to find out: the folder's and the file's modes tell.
    QTest::newRow("the home folder closed to writing, nothing to change")
        << "home 500" << false
        << "the local jobs file {jobs} cannot be written (Permission denied)";
    QTest::newRow("the jobs file read-only, nothing to change")
        << "jobs 400" << false
        << "the local jobs file {jobs} cannot be written (Permission denied)";
}

// Nothing waits on what stands under the names, and the jobs file keeps its
// bytes.
void TestLocalJobsStore::unusableFilesAreTold()
{
    QFETCH(QString, inTheWay);
    QFETCH(bool, adding);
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
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    problem.replace(QStringLiteral("{jobs}"), path).replace(QStringLiteral("{lock}"), lock);
    const QString target = inTheWay.startsWith(QLatin1String("lock")) ? lock : path;
    std::unique_ptr<FifoGuard> fifo;
    if (target == lock || inTheWay == QLatin1String("jobs 000")
        || inTheWay == QLatin1String("jobs 400"))
        QVERIFY(TestFiles::writeFile(path, jobs));
    if (inTheWay.endsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkdir(target));
    if (inTheWay.endsWith(QLatin1String("fifo"))) {
        fifo = std::make_unique<FifoGuard>(target);
        QVERIFY(fifo->made());
    }
    if (inTheWay == QLatin1String("lock link"))
        QVERIFY(TestFiles::writeFile(elsewhere, "kept"));
    if (inTheWay.startsWith(QLatin1String("lock link"))
        || inTheWay == QLatin1String("lock dangling"))
        QVERIFY(QFile::link(elsewhere, lock));
    if (inTheWay == QLatin1String("jobs 000"))
        QVERIFY(QFile::setPermissions(path, {}));
    if (inTheWay == QLatin1String("jobs 400"))
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (inTheWay == QLatin1String("home 500")) {
        QVERIFY(TestFiles::writeFile(path, jobs) && TestFiles::writeFile(lock, QByteArray()));
        QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString was = identity(path);

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(LocalJobsStore::update(path, adding ? addingW : keeping), problem);
    // Refused at once, not after the wait for a lock held elsewhere.
    QVERIFY2(timer.elapsed() < FileLock::waitMs / 2, qPrintable(QString::number(timer.elapsed())));
    if (fifo)
        QVERIFY(!fifo->releasedAReader());
    QVERIFY(QFile::setPermissions(home.path(), open));
    QCOMPARE(identity(path), was);
    if (QFileInfo(path).isFile()) {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(TestFiles::readFile(path), jobs);
    }
    // What a symbolic link points to is neither made nor touched.
    if (inTheWay == QLatin1String("lock link"))
        QCOMPARE(TestFiles::readFile(elsewhere), QByteArray("kept"));
    if (inTheWay == QLatin1String("lock dangling"))
        QVERIFY(!QFileInfo::exists(elsewhere));
}

void TestLocalJobsStore::fileOverTheBoundIsNeverRewritten_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("used");

    QTest::newRow("at the bound: used") << LocalJobsStore::maxBytes << true;
    QTest::newRow("one byte over: refused") << LocalJobsStore::maxBytes + 1 << false;
    QTest::newRow("a gigabyte: refused") << (qint64(1) << 30) << false;
}

// A jobs file far larger than any lab's list is told as unusable, unread and
// as it was; one at the bound is used.
void TestLocalJobsStore::fileOverTheBoundIsNeverRewritten()
{
    QFETCH(qint64, size);
    QFETCH(bool, used);

    // Sparse: no disk is used for its zeros, and no first line is a job line.
    QVERIFY(makeSparseFile(jobsPath(), size));
    const QString was = identity(jobsPath());
    const QString tooLarge = QStringLiteral("the local jobs file ") + jobsPath()
        + QStringLiteral(" cannot be read (it is larger than 16 MiB)");
    QList<LocalJob> jobs;
    QCOMPARE(LocalJobsStore::read(jobsPath(), &jobs), used ? QString() : tooLarge);
    QCOMPARE(LocalJobsStore::update(jobsPath(), addingW), used ? QString() : tooLarge);
    if (used) {
        QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray("*A\nw\n;"));
    } else {
        QCOMPARE(identity(jobsPath()), was);
        QCOMPARE(QFileInfo(jobsPath()).size(), size);
    }
}

// Another program holds the lock for a moment, and changes the file in it:
// the update waits for it and then changes what the other left.
void TestLocalJobsStore::updateWaitsBrieflyForAnotherProgram()
{
    QVERIFY(TestFiles::writeFile(jobsPath(), "*A\nx\n;"));
    LockHolder other(LocalJobsStore::lockPath(jobsPath()),
        QStringLiteral("sleep 0.3 && printf '*A\\nx\\n*B\\ny\\n;' > '%1'").arg(jobsPath()));
    QVERIFY(other.holds());
    QCOMPARE(LocalJobsStore::update(jobsPath(), addingW), QString());
    QVERIFY(other.finished());
    QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray("*A\nw\nx\n*B\ny\n;"));
}

// A holder that keeps the lock (a stopped copy, a stray flock(1)) costs one
// bounded wait, and the file is told as in use and left as it was.
void TestLocalJobsStore::lockHeldByAnotherProgramIsToldWithinTheBound()
{
    QVERIFY(TestFiles::writeFile(jobsPath(), "*A\nx\n;"));
    LockHolder other(LocalJobsStore::lockPath(jobsPath()));
    QVERIFY(other.holds());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(LocalJobsStore::update(jobsPath(), addingW),
        QStringLiteral("the local jobs file ") + jobsPath()
            + QStringLiteral(" is in use by another program"));
    const qint64 waited = timer.elapsed();
    // The bound, with room for a busy machine; the holder keeps it a minute.
    QVERIFY2(waited >= FileLock::waitMs - 100 && waited < FileLock::waitMs + 4000,
        qPrintable(QString::number(waited)));
    QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray("*A\nx\n;"));
}

void TestLocalJobsStore::fileSystemWithoutLocksGoesOnWithOneWarning_data()
{
    QTest::addColumn<int>("error");

    QTest::newRow("ENOLCK") << ENOLCK;
    QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP;
    QTest::newRow("ENOSYS") << ENOSYS;
}

// Where flock() is refused as unsupported, updates go on without the lock,
// and the console hears of it once.
void TestLocalJobsStore::fileSystemWithoutLocksGoesOnWithOneWarning()
{
    QFETCH(int, error);
    if (thisArch == 0)
        QSKIP("no system call filter for this processor here");

    QVERIFY(TestFiles::writeFile(jobsPath(), "*A\nx\n;"));
    const WarningLog log;
    bool filtered = false;
    QStringList problems;
    // A thread of its own takes the filter; joined before anything is checked.
    std::thread unlocked([&] {
        filtered = flockFailsHereWith(error);
        if (!filtered)
            return;
        problems << LocalJobsStore::update(jobsPath(), addingW);
        problems << LocalJobsStore::update(
            jobsPath(), { LocalJobsEdit::Placing::Filed, { { "B", { "v" } } } });
    });
    unlocked.join();
    QVERIFY(filtered);

    QCOMPARE(problems, QStringList({ QString(), QString() }));
    QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray("*A\nw\nx\n*B\nv\n;"));
    const QString lock = LocalJobsStore::lockPath(jobsPath());
    QCOMPARE(WarningLog::taken(),
        QStringList({ QStringLiteral("Going on without the lock %1: its file system takes no "
                                     "locks (%2).")
                          .arg(lock, qt_error_string(error)) }));
}

// Two copies start on a home without a jobs file: the one that finds it made
// by the other takes it as it is.
void TestLocalJobsStore::createTakesTheFileAnotherCopyMade()
{
    QCOMPARE(LocalJobsStore::create(jobsPath()), QString());
    QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray());
    QVERIFY(TestFiles::writeFile(jobsPath(), "*A\nx\n;"));
    QCOMPARE(LocalJobsStore::create(jobsPath()), QString());
    QCOMPARE(TestFiles::readFile(jobsPath()), QByteArray("*A\nx\n;"));
    // Something else under the name is still told.
    const QString folder = m_dir->filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(LocalJobsStore::create(folder),
        QStringLiteral("the local jobs file ") + folder
            + QStringLiteral(" cannot be read (it is not a regular file)"));
}

QTEST_GUILESS_MAIN(TestLocalJobsStore)
#include "tst_localjobsstore.moc"
