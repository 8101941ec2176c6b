// The stacks location, the stacks folder and the local list of the main
// window, with a throw-away home folder and the user played by the answerer.

#include "hostilefiles.h"
#include "localjobsstore.h"
#include "locallist.h"
#include "mainwindowtest.h"
#include "modalanswerer.h"
#include "testfiles.h"
#include "testhome.h"
#include "veloriawin.h"

#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// The caption the dialog carries only on a first start, with no stored location; the folder-button
// tests check that their dialog has a different one.
const QString firstStartCaption = QStringLiteral("Select a location for the stacks directory:");

} // namespace

// Every test gets a fresh home folder from init, while the settings folder, the locale and the
// silent default host are set once for the whole run in initTestCase.
class TestLocalStacks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartDeclinedUsesTheHomeFolder();
    void firstStartAcceptedUsesTheChosenFolder();
    void listIsRebuiltFromJobsFileAndStackFiles_data();
    void listIsRebuiltFromJobsFileAndStackFiles();
    void writeJobsFileStoresTheList_data();
    void writeJobsFileStoresTheList();
    void writeJobsFileKeepsWhatAnotherCopyStored();
    void jobsFileThatCannotBeReadIsLeftAlone_data();
    void jobsFileThatCannotBeReadIsLeftAlone();
    void writeJobsFileMakesAMissingFileAgain();
    void folderButtonAcceptedStoresTheNewLocation();
    void folderButtonDeclinedKeepsTheStoredLocation();
    void folderButtonWithUnreadableLocationKeepsTheStacksFolder();

private:
    // A file straight under the throw-away home, such as the jobs file ".localjobs" or the
    // location file ".veloriaprefs"; the jobs file stays there even when the stored location is
    // another folder.
    QString homeFile(const QString &name) const { return m_home->filePath(name); }
    // Where the stacks folder lands when the stored location is the home folder itself, since the
    // window always uses "stacks" under the location.
    QString stacksFolder() const { return m_home->filePath(QStringLiteral("stacks")); }
    // A later start: the location is stored, so the window asks nothing.
    std::unique_ptr<VeloriaWin> startWithLocation(const QString &location);
    // The stacks folder under the home folder with these stack files, beside a
    // folder "folder" and a symbolic link "link" to a file, and the jobs file.
    bool placeStacks(const QStringList &stackFiles, const QByteArray &jobsFile);

    // Made anew in init and dropped in cleanup, so each test starts with no location file, no jobs
    // file and no stacks folder.
    std::unique_ptr<QTemporaryDir> m_home;
    // The settings folder, fixed for the run: the program keeps reading its
    // settings where it first found them.
    QTemporaryDir m_config;
    // Takes connections and never answers them.
    QTcpServer m_silent;
};

void TestLocalStacks::initTestCase()
{
    // Collation, not character codes, orders the list: "a" before "B".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The version request at start-up stays open, so no reply touches the
    // status line.
    QVERIFY(m_config.isValid());
    TestHome::useSettingsFolder(m_config.path());
    QVERIFY(TestHome::setSilentDefaultHost(m_silent));
}

// The program is pointed at this run's new home before any window of the test is built, so what
// the window reads and writes lands in it.
void TestLocalStacks::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    TestHome::useHome(m_home->path());
}

// Destroying the QTemporaryDir removes the folder and everything a test left in it, FIFOs and
// symbolic links included.
void TestLocalStacks::cleanup()
{
    m_home.reset();
}

// Gives nullptr when the location could not be stored, so every caller checks the pointer before
// use; the window is built only after that, and with a stored location it opens no dialog.
std::unique_ptr<VeloriaWin> TestLocalStacks::startWithLocation(const QString &location)
{
    if (!TestHome::storeLocation(m_home->path(), location))
        return nullptr;
    return std::make_unique<VeloriaWin>();
}

// The steps are chained with &&, so the first failure skips the rest and gives false. Making the
// stacks folder fails if it is already there, so this is called at most once per test. An empty
// jobsFile still leaves an empty jobs file behind.
bool TestLocalStacks::placeStacks(const QStringList &stackFiles, const QByteArray &jobsFile)
{
    const QString stacks = stacksFolder() + QLatin1Char('/');
    // The symbolic link points at "target" directly in the home, outside the stacks folder; with
    // "folder" it is placed in every test, so a jobs file naming either checks that the window
    // skips them.
    bool ok = QDir().mkdir(stacksFolder()) && QDir().mkdir(stacks + QStringLiteral("folder"))
        && TestFiles::writeFile(homeFile(QStringLiteral("target")), "stack")
        && QFile::link(homeFile(QStringLiteral("target")), stacks + QStringLiteral("link"));
    for (const QString &name : stackFiles)
        ok = ok && TestFiles::writeFile(stacks + name, "stack");
    return ok && TestFiles::writeFile(homeFile(QStringLiteral(".localjobs")), jobsFile);
}

// With no location stored, building the window opens the file dialog; the answerer rejects it, and
// the home folder becomes the location.
void TestLocalStacks::firstStartDeclinedUsesTheHomeFolder()
{
    // Starts as something the dialog is not meant to use, so the comparison with Directory below
    // proves the answerer saw a QFileDialog set to choose folders.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    ModalAnswerer answerer([&mode](QWidget *dialog) {
        auto *fileDialog = qobject_cast<QFileDialog *>(dialog);
        if (fileDialog)
            mode = fileDialog->fileMode();
        // Whatever modal dialog comes up is rejected here, the file dialog or any other.
        qobject_cast<QDialog *>(dialog)->reject();
    });
    // The constructor itself runs the dialog, so the answerer has to exist before this line.
    VeloriaWin win;

    QVERIFY(answerer.answered());
    QCOMPARE(answerer.seen().className, QStringLiteral("QFileDialog"));
    QCOMPARE(answerer.seen().objectName, QStringLiteral("file dialog"));
    QCOMPARE(answerer.seen().caption, firstStartCaption);
    QCOMPARE(mode, QFileDialog::Directory);

    const QString home = m_home->path();
    QCOMPARE(win.statusLabel->text(), QStringLiteral("Setting directory to default: ") + home);
    // The location file holds only the path in the file system's encoding, with no line end, since
    // the whole file is compared.
    QCOMPARE(
        TestFiles::readFile(homeFile(QStringLiteral(".veloriaprefs"))), QFile::encodeName(home));
    QVERIFY(QFileInfo(stacksFolder()).isDir());
    QCOMPARE(win.stacksDir.absolutePath(), stacksFolder());
    // Hidden files count as stacks, while folders and symbolic links do not; the row at 594 relies
    // on this.
    QCOMPARE(win.stacksDir.filter(), QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    QCOMPARE(win.stacksDir.sorting(), QDir::SortFlags(QDir::Name));
    QVERIFY(QFile::exists(homeFile(QStringLiteral(".localjobs"))));
    // The first start makes an empty jobs file, and an empty file shows an empty list.
    QCOMPARE(TestFiles::readFile(homeFile(QStringLiteral(".localjobs"))), QByteArray());
    QCOMPARE(win.clientstackListView->topLevelItemCount(), 0);
}

void TestLocalStacks::firstStartAcceptedUsesTheChosenFolder()
{
    const QString chosen = m_home->filePath(QStringLiteral("my stacks"));
    QVERIFY(QDir().mkdir(chosen));
    std::unique_ptr<ModalAnswerer> answerer(ModalAnswerer::choosingFile(chosen));
    VeloriaWin win;

    QVERIFY(answerer->answered());
    QCOMPARE(answerer->seen().caption, firstStartCaption);
    // A chosen folder is reported with no "Setting directory" message, unlike the declined dialog.
    QVERIFY(!win.statusLabel->text().startsWith(QStringLiteral("Setting directory")));
    QCOMPARE(
        TestFiles::readFile(homeFile(QStringLiteral(".veloriaprefs"))), QFile::encodeName(chosen));
    // The stacks folder is "stacks" inside the chosen folder, made at start.
    QCOMPARE(win.stacksDir.absolutePath(), chosen + QStringLiteral("/stacks"));
    QVERIFY(QFileInfo(chosen + QStringLiteral("/stacks")).isDir());
}

void TestLocalStacks::listIsRebuiltFromJobsFileAndStackFiles_data()
{
    QTest::addColumn<QByteArray>("jobsFile");
    QTest::addColumn<QStringList>("stackFiles");
    // Each shown line is a job name at the top level, or a stack under it indented by two spaces.
    QTest::addColumn<QStringList>("shown");

    // The reader takes a line in pieces of at most 99 characters: "*A\n" followed by 99 "a" and
    // "tail" gives two stacks, "aaa…" (99) and "tail".
    const QString a99(99, QLatin1Char('a'));

    // Spaces belong to a stack's name; "R1 300 400" has no file, so only one stack is shown under
    // the job.
    QTest::newRow("only the stack whose file exists")
        << QByteArray("*Case 12\nR1 100 200\nR1 300 400\n;") << QStringList { "R1 100 200" }
        << QStringList { "Case 12", "  R1 100 200" };
    QTest::newRow("a job none of whose stacks exists is not shown") << QByteArray(
        "*Kept\ns1\n*Gone\nmissing\n;") << QStringList { "s1" } << QStringList { "Kept", "  s1" };
    QTest::newRow("a second star ends the job name")
        << QByteArray("*Job 7*more text\ns1\n;") << QStringList { "s1" }
        << QStringList { "Job 7", "  s1" };
    // Under B the stacks "Y" and "x" come out as "x", "Y", and job "a" comes before "B", as
    // English collation orders them.
    QTest::newRow("sorted by collation at both levels")
        << QByteArray("*B\nY\nx\n*a\nz\n;") << QStringList { "x", "Y", "z" }
        << QStringList { "a", "  z", "B", "  x", "  Y" };
    QTest::newRow("a folder and a symbolic link are no stacks, a hidden file is")
        << QByteArray("*A\nfolder\nlink\n.hidden\n;") << QStringList { ".hidden" }
        << QStringList { "A", "  .hidden" };
    // The carriage return stays in each name, so no stack matches a file and job A, left with
    // none, is not shown.
    QTest::newRow("carriage returns match no file")
        << QByteArray("*A\r\ns1\r\ns2\r\n;") << QStringList { "s1", "s2" } << QStringList {};
    QTest::newRow("a long line is read in pieces")
        << QByteArray("*A\n" + a99.toLatin1() + "tail\n;") << QStringList { a99, "tail" }
        << QStringList { "A", "  " + a99, "  tail" };
    QTest::newRow("a long line's whole name matches nothing")
        << QByteArray("*A\n" + a99.toLatin1() + "tail\n;") << QStringList { a99 + "tail" }
        << QStringList {};
    QTest::newRow("an empty jobs file") << QByteArray() << QStringList { "s1" } << QStringList {};
    // A first line that is no job line makes the whole file show nothing, the job after it
    // included.
    QTest::newRow("a first line that is not a job")
        << QByteArray("s1\n*A\ns1\n;") << QStringList { "s1" } << QStringList {};
    QTest::newRow("no end line: read to the end")
        << QByteArray("*A\ns1\ns2") << QStringList { "s1", "s2" }
        << QStringList { "A", "  s1", "  s2" };
    // Reading stops at ";", so job B is never seen although its stack file exists.
    QTest::newRow("nothing after the end line")
        << QByteArray("*A\ns1\n;\n*B\ns2\n") << QStringList { "s1", "s2" }
        << QStringList { "A", "  s1" };
}

void TestLocalStacks::listIsRebuiltFromJobsFileAndStackFiles()
{
    QFETCH(QByteArray, jobsFile);
    QFETCH(QStringList, stackFiles);
    QFETCH(QStringList, shown);

    QVERIFY(placeStacks(stackFiles, jobsFile));
    auto win = startWithLocation(m_home->path());
    QVERIFY(win);
    // The stored location is the home, so the stack files sit under stacksFolder().
    QCOMPARE(MainWindowTest::localListLines(*win), shown);
    // The jobs file itself is only read.
    QCOMPARE(TestFiles::readFile(homeFile(QStringLiteral(".localjobs"))), jobsFile);
}

void TestLocalStacks::writeJobsFileStoresTheList_data()
{
    QTest::addColumn<QByteArray>("jobsFile");
    QTest::addColumn<QStringList>("stackFiles");
    // The part before "/" names the job and the part after it the stack.
    QTest::addColumn<QString>("added"); // "job/stack" put into the list first, or empty
    QTest::addColumn<QByteArray>("written");

    // The new stack y is written after x within job A, in the list's sorted order.
    QTest::newRow("a stack added to job A, in list order")
        << QByteArray("*A\nx\n*B\nz\n;") << QStringList { "x", "y", "z" } << "A/y"
        << QByteArray("*A\nx\ny\n*B\nz\n;");
    QTest::newRow("a new job, in list order")
        << QByteArray("*A\nx\n*C\nz\n;") << QStringList { "x", "y", "z" } << "B/y"
        << QByteArray("*A\nx\n*B\ny\n*C\nz\n;");
    // The file is changed only by what the list adds: another copy of the
    // program may have stored those stacks, or their disk may be out.
    QTest::newRow("a job without stack files stays in the file")
        << QByteArray("*A\nx\n*Gone\nmissing\n;") << QStringList { "x" } << QString()
        << QByteArray("*A\nx\n*Gone\nmissing\n;");
    QTest::newRow("no stack file at all: the file as it was") << QByteArray(
        "*Gone\nmissing\n;") << QStringList {} << QString() << QByteArray("*Gone\nmissing\n;");
    // Nothing to add, nothing written: the order someone else gave it stays.
    QTest::newRow("out of list order, nothing to add: the file as it was")
        << QByteArray("*B\nz\n*A\ny\nx\n;") << QStringList { "x", "y", "z" } << QString()
        << QByteArray("*B\nz\n*A\ny\nx\n;");
}

void TestLocalStacks::writeJobsFileStoresTheList()
{
    QFETCH(QByteArray, jobsFile);
    QFETCH(QStringList, stackFiles);
    QFETCH(QString, added);
    QFETCH(QByteArray, written);

    QVERIFY(placeStacks(stackFiles, jobsFile));

    auto win = startWithLocation(m_home->path());
    QVERIFY(win);
    // Only top-level items are searched, by exact text, so a job missing from the list gets a new
    // top-level item before the stack is hung under it.
    if (!added.isEmpty()) {
        const QString job = added.section(QLatin1Char('/'), 0, 0);
        QTreeWidgetItem *jobItem
            = win->clientstackListView->findItems(job, Qt::MatchExactly).value(0);
        if (!jobItem)
            jobItem = new LocalListItem(win->clientstackListView, job);
        new LocalListItem(jobItem, added.section(QLatin1Char('/'), 1));
    }
    // What the list adds is merged into the file as it is on disk at this moment.
    win->writeJobsFile();
    QCOMPARE(TestFiles::readFile(homeFile(QStringLiteral(".localjobs"))), written);
}

// Another copy of the program wrote the file after this window read it: the
// window's write adds what its list holds and keeps what the other stored.
void TestLocalStacks::writeJobsFileKeepsWhatAnotherCopyStored()
{
    QVERIFY(placeStacks({ "x", "y", "z" }, "*A\nx\n;"));
    auto win = startWithLocation(m_home->path());
    QVERIFY(win);
    // The file is changed behind the window after it read "*A\nx\n;": x is gone from it, and y and
    // job B are new.
    QVERIFY(TestFiles::writeFile(homeFile(QStringLiteral(".localjobs")), "*A\ny\n*B\nz\n;"));

    win->writeJobsFile();
    // x comes back from the window's list and sits before y, and job B, written by the other copy,
    // is kept.
    QCOMPARE(TestFiles::readFile(homeFile(QStringLiteral(".localjobs"))),
        QByteArray("*A\nx\ny\n*B\nz\n;"));
}

void TestLocalStacks::jobsFileThatCannotBeReadIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a FIFO") << "fifo"
                            << "it is not a regular file";
    QTest::newRow("a folder") << "folder"
                              << "it is not a regular file";
    // Far larger than any lab's list; sparse, so no disk is used.
    QTest::newRow("a file over 16 MiB") << "large"
                                        << "it is larger than 16 MiB";
}

// Nothing under the name holds the start-up; the user reads why the local
// jobs file cannot be used, and the thing under its name is left alone.
void TestLocalStacks::jobsFileThatCannotBeReadIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    // The jobs file is removed again straight away, so that only the FIFO, the folder or the large
    // file stands under its name.
    QVERIFY(placeStacks({ "s1" }, QByteArray()));
    const QString jobs = homeFile(QStringLiteral(".localjobs"));
    QVERIFY(QFile::remove(jobs));
    std::unique_ptr<FifoGuard> fifo;
    if (kind == QLatin1String("fifo")) {
        fifo = std::make_unique<FifoGuard>(jobs);
        QVERIFY(fifo->made());
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(jobs));
    } else {
        QVERIFY(makeSparseFile(jobs, LocalJobsStore::maxBytes + 1));
    }
    // Taken before the window starts, so that a later comparison shows nothing was written to what
    // stands under the name.
    const QDateTime modified = QFileInfo(jobs).lastModified();
    auto win = startWithLocation(m_home->path());
    QVERIFY(win);

    if (fifo)
        QVERIFY(!fifo->releasedAReader());
    // The whole message is fixed: the reason from the data row sits in the parentheses.
    QCOMPARE(win->statusLabel->text(),
        QStringLiteral("Local stacks unavailable: the local jobs file ") + jobs
            + QStringLiteral(" cannot be read (") + reason
            + QStringLiteral("). No stack is stored until it can be used."));
    // The stack file s1 exists, yet nothing is listed while the jobs file cannot be read.
    QCOMPARE(win->clientstackListView->topLevelItemCount(), 0);
    QCOMPARE(QFileInfo(jobs).isDir(), kind == QLatin1String("folder"));
    QCOMPARE(QFileInfo(jobs).isFile(), kind == QLatin1String("large"));
    QCOMPARE(QFileInfo(jobs).lastModified(), modified);
    if (kind == QLatin1String("large"))
        QCOMPARE(QFileInfo(jobs).size(), LocalJobsStore::maxBytes + 1);
}

// Deleted while the window runs, the file is made again with the list: a
// stack the list shows is never left unrecorded.
void TestLocalStacks::writeJobsFileMakesAMissingFileAgain()
{
    QVERIFY(placeStacks({ "s1" }, "*A\ns1\n;"));
    auto win = startWithLocation(m_home->path());
    QVERIFY(win);
    // A single top-level item, job A, was read from the file before it is removed.
    QCOMPARE(win->clientstackListView->topLevelItemCount(), 1);

    QVERIFY(QFile::remove(homeFile(QStringLiteral(".localjobs"))));
    win->writeJobsFile();
    // Rebuilt from the list alone: job A with its one stack s1.
    QCOMPARE(TestFiles::readFile(homeFile(QStringLiteral(".localjobs"))), QByteArray("*A\ns1\n;"));
}

void TestLocalStacks::folderButtonAcceptedStoresTheNewLocation()
{
    // The new location is shorter than the stored one, so the whole-file comparison of the
    // location file below also shows that no bytes of the longer path are left in it.
    const QString longer = m_home->filePath(QStringLiteral("a much longer stacks location"));
    const QString shorter = m_home->filePath(QStringLiteral("short"));
    QVERIFY(QDir().mkpath(longer + QStringLiteral("/stacks")));
    QVERIFY(QDir().mkdir(shorter));
    QVERIFY(TestFiles::writeFile(longer + QStringLiteral("/stacks/s1"), "stack"));
    QVERIFY(TestFiles::writeFile(homeFile(QStringLiteral(".localjobs")), "*A\ns1\n;"));
    auto win = startWithLocation(longer);
    QVERIFY(win);
    QCOMPARE(win->stacksDir.absolutePath(), longer + QStringLiteral("/stacks"));

    // The answerer is made before the click because the dialog is modal and blocks inside it.
    std::unique_ptr<ModalAnswerer> answerer(ModalAnswerer::choosingFile(shorter));
    QTest::mouseClick(win->localfolderButton, Qt::LeftButton);

    QVERIFY(answerer->answered());
    QCOMPARE(answerer->seen().className, QStringLiteral("QFileDialog"));
    QCOMPARE(answerer->seen().objectName, QStringLiteral("file dialog"));
    QVERIFY(answerer->seen().caption != firstStartCaption);
    QCOMPARE(
        win->statusLabel->text(), QStringLiteral("Select a location to save the image stacks."));
    QCOMPARE(
        TestFiles::readFile(homeFile(QStringLiteral(".veloriaprefs"))), QFile::encodeName(shorter));
    QCOMPARE(win->stacksDir.absolutePath(), shorter + QStringLiteral("/stacks"));
    QVERIFY(QFileInfo(shorter + QStringLiteral("/stacks")).isDir());
    QCOMPARE(win->stacksDir.filter(), QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    // The list is rebuilt only by the next refresh, which drops what is not there.
    QCOMPARE(MainWindowTest::localListLines(*win), (QStringList { "A", "  s1" }));
    win->refreshClientStackList();
    QCOMPARE(win->clientstackListView->topLevelItemCount(), 0);
}

void TestLocalStacks::folderButtonDeclinedKeepsTheStoredLocation()
{
    const QString location = m_home->filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkdir(location));
    auto win = startWithLocation(location);
    QVERIFY(win);
    const QString stacks = win->stacksDir.absolutePath();
    QCOMPARE(stacks, location + QStringLiteral("/stacks"));

    // An empty choice declines the dialog.
    std::unique_ptr<ModalAnswerer> answerer(ModalAnswerer::choosingFile(QString()));
    QTest::mouseClick(win->localfolderButton, Qt::LeftButton);

    QVERIFY(answerer->answered());
    QCOMPARE(
        win->statusLabel->text(), QStringLiteral("Select a location to save the image stacks."));
    // The location file still holds the stored location, byte for byte.
    QCOMPARE(TestFiles::readFile(homeFile(QStringLiteral(".veloriaprefs"))),
        QFile::encodeName(location));
    QCOMPARE(win->stacksDir.absolutePath(), stacks);
}

// Declined, the dialog leaves the stored location to be read again; when the
// location file cannot be read, the stacks folder is neither replaced by a
// folder under it nor used until the location reads again.
void TestLocalStacks::folderButtonWithUnreadableLocationKeepsTheStacksFolder()
{
    const QString location = m_home->filePath(QStringLiteral("kept"));
    QVERIFY(QDir().mkdir(location));
    auto win = startWithLocation(location);
    QVERIFY(win);
    const QString stacks = location + QStringLiteral("/stacks");
    QCOMPARE(win->stacksDir.absolutePath(), stacks);
    // A folder under the file's name: no reader gets past that, root neither.
    const QString prefs = homeFile(QStringLiteral(".veloriaprefs"));
    // The location file is replaced by a folder after the window has started, so only the button's
    // reading of the location fails.
    QVERIFY(QFile::remove(prefs));
    QVERIFY(QDir().mkdir(prefs));

    std::unique_ptr<ModalAnswerer> answerer(ModalAnswerer::choosingFile(QString()));
    QTest::mouseClick(win->localfolderButton, Qt::LeftButton);

    QVERIFY(answerer->answered());
    QVERIFY2(win->statusLabel->text().startsWith(
                 QStringLiteral("Local stacks unavailable: the location file ") + prefs
                 + QStringLiteral(" cannot be read (")),
        qPrintable(win->statusLabel->text()));
    // The window keeps the problem as well as showing it in the status line.
    QVERIFY(!win->stacksFolderProblem.isEmpty());
    QCOMPARE(win->stacksDir.absolutePath(), stacks);
    // The stacks folder is still the path from before the click, and it is still empty.
    QCOMPARE(QDir(stacks).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A full application object, since these tests build and click real windows.
QTEST_MAIN(TestLocalStacks)
#include "tst_localstacks.moc"
