/*
 * Drives "Save Current Image" and "Save Entire Stack" on an ImageWindow whose 40-image stack is
 * written once and reloaded for every test. Each test gets a fresh temporary HOME, so the
 * .jpgprefs file that remembers the save location, and the jpgs folders, start empty. A second
 * world-writable temporary folder is made current, and cleanup demands it stay empty, which
 * catches any write to a relative path. DialogSequence queues answers for the modal dialogs the
 * click opens and records what each one showed. The tests then compare the captions, texts, prefs
 * contents and files on disk with the expected ones.
 */
#include "tst_imagewindow_fixture.h"

#include "hostilefiles.h"
#include "jpgprefs.h"
#include "nonregularfile.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QScopeGuard>
#include <QToolButton>

// "Save Current Image" and "Save Entire Stack", with a home folder of the
// test's own.
class TestImageWindowSave : public QObject {
    Q_OBJECT

    StackFolder folder;
    // Path of the shared 40-image stack file, written once in initTestCase and reopened by each
    // test's window.
    QString stackPath;
    // Current folder at start, restored in cleanup so the temporary work folder can be removed.
    QString startFolder;
    // Replaced in every init and exported as HOME, so JpgPrefs::prefsPath() and the default save
    // location point inside it.
    std::unique_ptr<QTemporaryDir> home;
    // The working folder of each test, open to anyone: nothing is ever saved there.
    std::unique_ptr<QTemporaryDir> work;
    // Opened in init with the stack name "R1234 100 200", which becomes the name of the saved
    // stack folder.
    WindowPtr window;

    QString homePath() const { return home->path(); }
    // Includes hidden entries, so a .jpgprefs written or removed by a save changes the list.
    QStringList homeEntries() const
    {
        return QDir(homePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // Lets the user "nobody" through the home folder to the files a test opens to it.
    bool openHomeToOthers() const
    {
        // Leaves the owner full rights and gives others execute only: they can pass through the
        // folder to a named file but cannot list it or add to it.
        return QFile::setPermissions(
            homePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    }
    // Returns an empty string when the file is missing or cannot be opened, so tests cannot tell
    // an empty prefs file from none with this alone.
    QString readPrefs() const
    {
        QFile file(homePath() + QStringLiteral("/.jpgprefs"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    // Writes the location as Latin-1 with no line end added; callers add one themselves when they
    // test it.
    void writePrefs(const QString &location) const
    {
        QFile file(homePath() + QStringLiteral("/.jpgprefs"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(location.toLatin1());
    }
    // The sequence must exist before the click because the dialogs open modally inside the click;
    // answers are used in the order the dialogs appear.
    QList<SeenDialog> saveStack(std::deque<ModalAnswerer::Action> answers)
    {
        DialogSequence dialogs(std::move(answers));
        QTest::mouseClick(window->saveStackButton, Qt::LeftButton);
        return dialogs.seen();
    }
    // Presses "OK" in a message box and closes any other dialog, so that a
    // dialog the test did not expect ends the save instead of holding it.
    static ModalAnswerer::Action dismiss()
    {
        // Dialogs with no "OK" button that are QDialogs are rejected; any other widget is left
        // alone.
        return [](QWidget *dialog) {
            if (!ModalAnswerer::pressButton(dialog, QStringLiteral("OK")))
                if (auto *other = qobject_cast<QDialog *>(dialog))
                    other->reject();
        };
    }
    // Expected text of the success box; the folder passed in is the full stack folder, including
    // jpgs and the stack name.
    static QString savedMessage(const QString &folder)
    {
        return QStringLiteral("ALL JPEG files have been saved in the directory ") + folder
            + QStringLiteral(".\nNote that all stacks save in the folder \"jpgs\".");
    }
    static int distance(QRgb a, QRgb b)
    {
        // Sum of the absolute channel differences, from 0 for equal colours up to 3 × 255 = 765;
        // alpha is ignored.
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
    }

private slots:
    void initTestCase()
    {
        // Written once and shared: tests that need altered images write their own stack instead of
        // changing this one.
        stackPath = folder.write(makeTestStack(40, false), "stack");
        startFolder = QDir::currentPath();
    }

    void init()
    {
        work = std::make_unique<QTemporaryDir>();
        // 0x7777 sets read, write and execute for owner, user, group and others, so even a save
        // running with nobody's rights could write here, and cleanup would then see it.
        QVERIFY(QFile::setPermissions(work->path(), QFile::Permissions(0x7777)));
        QVERIFY(QDir::setCurrent(work->path()));
        home = std::make_unique<QTemporaryDir>();
        // QDir::homePath() reads HOME, and the comparison that follows proves the program will see
        // the temporary folder.
        qputenv("HOME", home->path().toLocal8Bit());
        QCOMPARE(QDir::homePath(), home->path());
        // The window is opened only after HOME is set, so anything it reads from the home folder
        // at start comes from the fresh one.
        window = openWindow(stackPath, QStringLiteral("R1234 100 200"));
        QVERIFY(loadStack(window.get()));
    }

    void cleanup()
    {
        // The window goes first so that nothing it owns still refers to the work folder when the
        // current folder moves away.
        window.reset();
        QVERIFY(QDir::setCurrent(startFolder));
        // An empty work folder shows no save fell back to a relative path.
        QCOMPARE(
            QDir(work->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

    void entireStackGoesToItsOwnFolderOnce()
    {
        // With no prefs file yet, the stack save asks for a location in a file dialog.
        const QString location = homePath() + QStringLiteral("/chosen");
        QVERIFY(QDir().mkpath(location));
        const QString saved = location + QStringLiteral("/jpgs/R1234 100 200");

        QList<SeenDialog> seen = saveStack(
            { DialogSequence::chooseFile(location), DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).className, QStringLiteral("QFileDialog"));
        QCOMPARE(seen.at(0).objectName, QStringLiteral("file dialog"));
        QCOMPARE(seen.at(0).caption,
            QStringLiteral("Select a location for the directory of the stack you will save:"));
        QCOMPARE(seen.at(1).caption, QStringLiteral("Stack saved"));
        QCOMPARE(seen.at(1).text, savedMessage(saved));
        QCOMPARE(seen.at(1).buttons, QStringList({ "OK" }));
        // The chosen location, not the full stack folder, is what gets remembered.
        QCOMPARE(readPrefs(), location);

        QStringList expected;
        // Saved images are named from 1, so the stack's index 0 is 1.jpg and index 39 is 40.jpg.
        for (int i = 1; i <= 40; ++i)
            expected << QStringLiteral("%1.jpg").arg(i);
        QStringList files = QDir(saved).entryList(QDir::Files);
        // Both lists are sorted the same way, so the comparison does not depend on the order
        // entryList returns.
        std::sort(files.begin(), files.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(files, expected);
        // Image index 9 is 10.jpg: nearer to the tenth image than to its neighbours.
        const QImage tenth(saved + QStringLiteral("/10.jpg"));
        // The format is read from the file's content, not from its name.
        QCOMPARE(QImageReader(saved + QStringLiteral("/10.jpg")).format(), QByteArray("jpeg"));
        const QPoint centre(16, 12);
        const auto &images = window->veloriaStack->images;
        // JPEG is lossy, so the saved pixel is matched to the nearest of three neighbouring stack
        // images instead of being compared for equality.
        const int own = distance(tenth.pixel(centre), images.at(9).pixel(centre));
        QVERIFY(own < distance(tenth.pixel(centre), images.at(8).pixel(centre)));
        QVERIFY(own < distance(tenth.pixel(centre), images.at(10).pixel(centre)));

        // A second time the folder counts as saved and nothing is written.
        QFile marker(saved + QStringLiteral("/1.jpg"));
        // Overwriting 1.jpg with text gives a marker that any second write would replace.
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("kept");
        marker.close();
        // The prefs file now names a location, so no file dialog appears: the only dialog is the
        // "Stack exist" box.
        seen = saveStack({ DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).caption, QStringLiteral("Stack exist"));
        QCOMPARE(seen.at(0).text, QStringLiteral("Stack has been saved in the directory ") + saved);
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll(), QByteArray("kept"));
    }

    void aFolderWithOneFileFewerIsWrittenAgain()
    {
        // Remembering the home folder skips the file dialog.
        writePrefs(homePath());
        const QString saved = homePath() + QStringLiteral("/jpgs/R1234 100 200");
        QVERIFY(QDir().mkpath(saved));
        // 39 empty files, one short of the stack's 40, so the folder does not count as a saved
        // stack.
        for (int i = 1; i <= 39; ++i) {
            QFile file(saved + QStringLiteral("/%1.jpg").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QList<SeenDialog> seen = saveStack({ DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).caption, QStringLiteral("Stack saved"));
        // After the save, 40 files remain and both ends decode, so the empty files were replaced
        // with images.
        QCOMPARE(QDir(saved).entryList(QDir::Files).size(), 40);
        QVERIFY(!QImage(saved + QStringLiteral("/1.jpg")).isNull());
        QVERIFY(!QImage(saved + QStringLiteral("/40.jpg")).isNull());
    }

    void aCancelledLocationFallsBackToTheHomeFolder()
    {
        // An empty choice cancels the file dialog; the save then falls back to the home folder,
        // says so in a box, and still saves.
        const QList<SeenDialog> seen = saveStack(
            { DialogSequence::chooseFile(QString()), DialogSequence::press(QStringLiteral("OK")),
                DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(1).caption, QStringLiteral("Setting directory to default"));
        QCOMPARE(seen.at(1).text,
            QStringLiteral("Inappropriate selection! Setting directory to default: ") + homePath());
        QCOMPARE(seen.at(1).buttons, QStringList({ "OK" }));
        QCOMPARE(seen.at(2).caption, QStringLiteral("Stack saved"));
        // The fallback folder is remembered just as a chosen one would be.
        QCOMPARE(readPrefs(), homePath());
        QCOMPARE(
            QDir(homePath() + QStringLiteral("/jpgs/R1234 100 200")).entryList(QDir::Files).size(),
            40);
    }

    void aStackNameCannotLeaveTheJpgsFolder_data()
    {
        QTest::addColumn<QString>("stackName");
        QTest::addColumn<QString>("folder");
        // Each slash becomes an underscore and ".." is turned into "__", so the stack folder is
        // always a single entry directly under jpgs.
        QTest::newRow("parent folder") << ".."
                                       << "__";
        QTest::newRow("path up and across") << "../../escaped"
                                            << ".._.._escaped";
        QTest::newRow("absolute path") << "/tmp/escaped"
                                       << "_tmp_escaped";
    }

    void aStackNameCannotLeaveTheJpgsFolder()
    {
        QFETCH(QString, stackName);
        QFETCH(QString, folder);
        writePrefs(homePath() + QStringLiteral("/loc"));
        window->veloriaStack->stackName = stackName;
        const QList<SeenDialog> seen = saveStack({ DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 1);
        const QString jpgs = homePath() + QStringLiteral("/loc/jpgs");
        QCOMPARE(seen.at(0).text, savedMessage(jpgs + u'/' + folder));
        // The jpgs folder holds only the mangled name, and loc holds only jpgs, so nothing was
        // written outside.
        QCOMPARE(QDir(jpgs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { folder });
        QCOMPARE(QDir(homePath() + QStringLiteral("/loc"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "jpgs" });
    }

    void aFullDiskLeavesTheLocationToBeAskedAgain()
    {
        const QString location = homePath() + QStringLiteral("/chosen");
        QVERIFY(QDir().mkpath(location));
        QList<SeenDialog> seen;
        {
            // Fewer bytes than the location's path fit on the disk.
            FileSizeLimit full(4);
            // The file dialog is answered first, then the "Stack not saved" box.
            seen = saveStack({ DialogSequence::chooseFile(location),
                DialogSequence::press(QStringLiteral("OK")) });
        }
        QCOMPARE(seen.size(), 2);
        // No image fits either, and none is left cut short under its name.
        QCOMPARE(seen.at(1).caption, QStringLiteral("Stack not saved"));
        QVERIFY(seen.at(1).text.contains(QStringLiteral(". Not saved: 1.jpg, 2.jpg, ")));
        // Failed images must leave no file behind, so the stack folder has no files.
        QCOMPARE(QDir(location + QStringLiteral("/jpgs/R1234 100 200")).entryList(QDir::Files),
            QStringList());
        // A location whose save failed is not remembered, so the next save asks again.
        QVERIFY(!QFile::exists(JpgPrefs::prefsPath()));
        QCOMPARE(QDir(homePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // A folder of images cut short would count as a saved stack.
        QVERIFY(QDir(location + QStringLiteral("/jpgs")).removeRecursively());

        // No prefs file exists, so the file dialog appears again and this time, with no limit, the
        // save succeeds and remembers the location.
        seen = saveStack(
            { DialogSequence::chooseFile(location), DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0).caption,
            QStringLiteral("Select a location for the directory of the stack you will save:"));
        QCOMPARE(seen.at(1).text, savedMessage(location + QStringLiteral("/jpgs/R1234 100 200")));
        QCOMPARE(readPrefs(), location);
    }

    void imagesNotSavedAreNamed_data()
    {
        QTest::addColumn<QList<int>>("undecodable");
        QTest::addColumn<bool>("folderBlocked");
        QTest::addColumn<QString>("notSaved");

        // Stack index 0 is named 1.jpg in the message.
        QTest::newRow("first image undecodable") << QList<int> { 0 } << false << "1.jpg";
        // A later image that does not decode repeats the one before it.
        QTest::newRow("first two undecodable") << QList<int> { 0, 1 } << false << "1.jpg, 2.jpg";
        // A plain file with the stack folder's name blocks all 40 images: the message names the
        // first ten and counts the rest as "and 30 more".
        QTest::newRow("a file where the stack folder goes")
            << QList<int> {} << true
            << "1.jpg, 2.jpg, 3.jpg, 4.jpg, 5.jpg, 6.jpg, 7.jpg, 8.jpg, 9.jpg, 10.jpg and 30 more";
    }

    // An image that did not decode has nothing to write; the message says
    // which files are missing instead of claiming all of them.
    void imagesNotSavedAreNamed()
    {
        QFETCH(QList<int>, undecodable);
        QFETCH(bool, folderBlocked);
        QFETCH(QString, notSaved);

        StackFileContents contents = makeTestStack(40, false);
        for (int i : undecodable)
            contents.jpegs[i] = "not a JPEG image";
        // The new window replaces the one from init for this test only.
        window = openWindow(folder.write(contents, "partly broken"), "R1234 100 200");
        QVERIFY(loadStack(window.get()));
        for (int i : undecodable)
            QVERIFY(window->veloriaStack->images.at(i).isNull());
        writePrefs(homePath());
        const QString jpgs = homePath() + QStringLiteral("/jpgs");
        const QString saved = jpgs + QStringLiteral("/R1234 100 200");
        // Creating the file here means the save cannot make its stack folder at that path.
        if (folderBlocked) {
            QVERIFY(QDir().mkpath(jpgs));
            QFile blocker(saved);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        const QList<SeenDialog> seen = saveStack({ DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).caption, QStringLiteral("Stack not saved"));
        QCOMPARE(seen.at(0).text,
            QStringLiteral("Not all JPEG files have been saved in the directory ") + saved
                + QStringLiteral(". Not saved: ") + notSaved
                + QStringLiteral(".\nNote that all stacks save in the folder \"jpgs\"."));
        QCOMPARE(seen.at(0).buttons, QStringList({ "OK" }));
        if (folderBlocked) {
            // The blocking file stays in place and nothing else appears beside it.
            QCOMPARE(QDir(jpgs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                QStringList { "R1234 100 200" });
            return;
        }
        const QStringList files = QDir(saved).entryList(QDir::Files);
        // Every decodable image is written; only the undecodable ones are missing, checked by
        // their file names.
        QCOMPARE(files.size(), 40 - undecodable.size());
        for (int i : undecodable)
            QVERIFY(!files.contains(JpgPrefs::imageFileName(i)));
    }

    void anUnreadablePrefsFileIsToldAndNothingSaved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO") << "fifo"
                                << "it is not a regular file";
        QTest::newRow("a folder") << "folder"
                                  << "it is not a regular file";
        QTest::newRow("a link to a device") << "device"
                                            << "it is not a regular file";
        QTest::newRow("no right to read it") << "unreadable"
                                             << "Permission denied";
    }

    // Without the remembered location there is no telling where the stack
    // belongs: the user reads why, and nothing is asked for or written.
    void anUnreadablePrefsFileIsToldAndNothingSaved()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // The prefs file is replaced by a FIFO, a folder or a device link, or made unreadable,
        // before any save.
        const QString prefs = JpgPrefs::prefsPath();
        std::unique_ptr<NonRegularFile> notAFile;
        if (kind == QLatin1String("unreadable")) {
            writePrefs(homePath());
            // Owner write only: the file exists but a reader without root cannot open it.
            QVERIFY(QFile::setPermissions(prefs, QFile::WriteOwner));
            QVERIFY(openHomeToOthers());
        } else {
            notAFile = std::make_unique<NonRegularFile>(kind, prefs);
            QVERIFY(notAFile->made());
        }
        // Snapshot of the home folder, so any new file or replaced prefs shows up afterwards.
        const QStringList before = homeEntries();

        QList<SeenDialog> seen;
        {
            // Root reads any file; the save runs with nobody's rights.
            std::unique_ptr<FileAccessAsNobody> asNobody;
            if (kind == QLatin1String("unreadable")) {
                // Taking nobody's rights makes the missing read permission count even when the
                // test runs as root; openHomeToOthers let nobody reach the file.
                asNobody = std::make_unique<FileAccessAsNobody>();
                QVERIFY(asNobody->active());
            }
            // Three dismissals, so unexpected extra dialogs end rather than block; only one box
            // must appear.
            seen = saveStack({ dismiss(), dismiss(), dismiss() });
        }
        if (notAFile)
            QVERIFY2(!notAFile->waitedOn(), "the save waited for a writer");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).className, QStringLiteral("QMessageBox"));
        QCOMPARE(seen.at(0).caption, QStringLiteral("Stack not saved"));
        QCOMPARE(seen.at(0).text,
            QStringLiteral("The file ") + prefs
                + QStringLiteral(", which names the location of saved stacks, cannot be read (")
                + reason + QStringLiteral("). No image has been saved."));
        QCOMPARE(seen.at(0).buttons, QStringList({ "OK" }));
        // The file stays as it was: no location of the program's choosing replaces it.
        QCOMPARE(homeEntries(), before);
        if (notAFile) {
            QVERIFY(!QFileInfo(prefs).isFile());
            return;
        }
        // Read permission is given back only to check the file still holds the home folder it was
        // written with.
        QVERIFY(QFile::setPermissions(prefs, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readPrefs(), homePath());
    }

    void aLocationThatHasGoneIsAskedForAgain_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("answered");
        // {home} stands for the home folder.
        QTest::newRow("its parent folders gone") << "{home}/unplugged/disk" << true;
        QTest::newRow("its parent folders gone, the question declined")
            << "{home}/unplugged/disk" << false;
        QTest::newRow("a file in its place") << "{home}/plain" << true;
        QTest::newRow("an empty location") << "" << true;
        QTest::newRow("a relative location") << "relative" << true;
        QTest::newRow("a relative location, the question declined") << "relative" << false;
    }

    // The stack goes where the user says now, or nowhere; the remembered
    // location stays for when it is back.
    void aLocationThatHasGoneIsAskedForAgain()
    {
        QFETCH(QString, stored);
        QFETCH(bool, answered);
        // The placeholder is filled in only now because the home folder changes with every test.
        stored.replace(QStringLiteral("{home}"), homePath());
        writePrefs(stored);
        // Made for the "a file in its place" rows and present in all rows, so every stored
        // location meets the same home folder.
        QVERIFY(TestFiles::writeFile(homePath() + QStringLiteral("/plain"), "a file"));
        const QString chosen = homePath() + QStringLiteral("/chosen");
        QVERIFY(QDir().mkdir(chosen));
        const QStringList before = homeEntries();

        const QList<SeenDialog> seen = saveStack(
            { DialogSequence::chooseFile(answered ? chosen : QString()), dismiss(), dismiss() });
        // Every stored location here is unusable, so the first dialog is always the file dialog
        // asking for a new one.
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.at(0).objectName, QStringLiteral("file dialog"));
        QCOMPARE(seen.at(0).caption,
            QStringLiteral("Select a location for the directory of the stack you will save:"));
        // The prefs file keeps the unusable location byte for byte: the chosen folder is used but
        // not remembered.
        QCOMPARE(TestFiles::readFile(JpgPrefs::prefsPath()), stored.toLatin1());
        // No parent folders of the stored location and no jpgs folder were made in the home
        // folder.
        QCOMPARE(homeEntries(), before);
        QCOMPARE(QFileInfo(homePath() + QStringLiteral("/plain")).isFile(), true);
        const QString saved = chosen + QStringLiteral("/jpgs/R1234 100 200");
        if (!answered) {
            QCOMPARE(seen.size(), 1);
            // Declining the question saves nothing and creates no jpgs folder in the chosen
            // folder.
            QVERIFY(!QFileInfo::exists(chosen + QStringLiteral("/jpgs")));
            return;
        }
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1).caption, QStringLiteral("Stack saved"));
        QCOMPARE(seen.at(1).text, savedMessage(saved));
        QCOMPARE(QDir(saved).entryList(QDir::Files).size(), 40);
    }

    void aLineEndInThePrefsFileIsPartOfTheLocation()
    {
        // The location ends in a line end, which is kept rather than trimmed.
        writePrefs(homePath() + QStringLiteral("/loc\n"));
        saveStack({ DialogSequence::press(QStringLiteral("OK")) });
        // The folder "loc\n" is created with the line end in its name.
        QVERIFY(QDir(homePath() + QStringLiteral("/loc\n/jpgs")).exists());
    }

    void currentImageIsWrittenAsJpegWhateverItsName()
    {
        // The slider picks stack index 7 as the current image.
        window->stackSlider->setValue(7);
        const QString path = homePath() + QStringLiteral("/one.png");
        DialogSequence dialogs({ DialogSequence::chooseFile(path) });
        QTest::mouseClick(window->saveButton, Qt::LeftButton);
        QCOMPARE(dialogs.seen().size(), 1);
        QCOMPARE(dialogs.seen().at(0).objectName, QStringLiteral("file dialog"));
        // The .png name does not change the format: the content read back is JPEG.
        QCOMPARE(QImageReader(path).format(), QByteArray("jpeg"));
        const QImage written(path);
        QCOMPARE(written.size(), window->veloriaStack->images.at(7).size());
    }

    void currentImageReplacesAnExistingFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("a symbolic link") << "link" << false;
        QTest::newRow("a symbolic link, the disk full") << "link" << true;
        QTest::newRow("a folder that takes no new file") << "locked folder" << false;
        QTest::newRow("a folder that takes no new file, the disk full") << "locked folder" << true;
    }

    // The user picks a file that is there and confirms replacing it. Through
    // a link the image goes where the link points and the link stays; in a
    // folder the user may not add to, the file is written in place. A write
    // that fails says so; through the link it also leaves the old file whole.
    void currentImageReplacesAnExistingFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, diskFull);
        const bool link = kind == QLatin1String("link");
        // Content the test can recognise, to tell whether the target was overwritten.
        const QByteArray old("the old image");
        const QString chosenFolder = homePath() + QStringLiteral("/chosen");
        const QString chosen = chosenFolder + QStringLiteral("/one.jpg");
        // With a link, the chosen name points into a separate images folder; otherwise the chosen
        // file is the target.
        const QString targetFolder = link ? homePath() + QStringLiteral("/images") : chosenFolder;
        const QString target = link ? targetFolder + QStringLiteral("/target.jpg") : chosen;
        QVERIFY(QDir().mkpath(chosenFolder));
        QVERIFY(QDir().mkpath(targetFolder));
        QVERIFY(TestFiles::writeFile(target, old));
        const QFile::Permissions folderPermissions = QFileInfo(chosenFolder).permissions();
        // The guard restores the folder's rights even when a QVERIFY leaves the test early, so the
        // temporary home can be removed.
        const auto unlock
            = qScopeGuard([&] { QFile::setPermissions(chosenFolder, folderPermissions); });
        if (link) {
            QVERIFY(QFile::link(target, chosen));
        } else {
            // Anyone may write the file; no one may add a file beside it.
            QVERIFY(QFile::setPermissions(target, QFile::Permissions(0x6666)));
            // 0x5555 is read and execute for everyone on the folder: no one, including nobody, may
            // create files in it, so the file can only be rewritten in place.
            QVERIFY(QFile::setPermissions(chosenFolder, QFile::Permissions(0x5555)));
            QVERIFY(openHomeToOthers());
        }
        window->stackSlider->setValue(7);

        bool written = false;
        std::unique_ptr<ModalAnswerer> confirmation;
        {
            // Root may add files anywhere; the save runs with nobody's rights.
            std::unique_ptr<FileAccessAsNobody> asNobody;
            if (!link) {
                asNobody = std::make_unique<FileAccessAsNobody>();
                QVERIFY(asNobody->active());
            }
            std::unique_ptr<FileSizeLimit> full;
            if (diskFull)
                full = std::make_unique<FileSizeLimit>(4);
            // The save dialog asks about replacing from inside its accept.
            DialogSequence dialogs({ [&](QWidget *dialog) {
                // The replace box opens inside the file dialog's accept, so its answerer is set up
                // from within the file dialog's handler, just before the file is chosen.
                confirmation = std::make_unique<ModalAnswerer>([](QWidget *box) {
                    if (auto *messageBox = qobject_cast<QMessageBox *>(box))
                        messageBox->button(QMessageBox::Yes)->click();
                });
                DialogSequence::chooseFile(chosen)(dialog);
            } });
            // Called directly, not through the button, so its return value shows whether the write
            // succeeded.
            written = window->veloriaStack->saveImage();
            QCOMPARE(dialogs.seen().size(), 1);
        }
        // The confirmation box must have appeared and been answered with Yes.
        QVERIFY(confirmation && confirmation->answered());
        QCOMPARE(confirmation->seen().className, QStringLiteral("QMessageBox"));
        QVERIFY2(confirmation->seen().text.startsWith(QStringLiteral("one.jpg already exists.")),
            qPrintable(confirmation->seen().text));

        // A full disk must report failure; otherwise success.
        QCOMPARE(written, !diskFull);
        // The chosen folder holds only one.jpg, so no temporary or backup file is left beside it.
        QCOMPARE(
            QDir(chosenFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "one.jpg" });
        QCOMPARE(
            QDir(targetFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QFileInfo(target).fileName() });
        if (link) {
            // The link itself survives and still points at the target.
            QVERIFY(QFileInfo(chosen).isSymLink());
            QCOMPARE(QFileInfo(chosen).symLinkTarget(), target);
        }
        if (diskFull) {
            // Through a link a failed write leaves the old content whole; in the locked folder the
            // test asks only that failure be reported.
            if (link)
                QCOMPARE(TestFiles::readFile(target), old);
            return;
        }
        QCOMPARE(QImageReader(target).format(), QByteArray("jpeg"));
        // The written image has the size of stack index 7.
        QCOMPARE(QImage(target).size(), window->veloriaStack->images.at(7).size());
    }

    void currentImageIsAskedForInASaveDialog()
    {
        // Initial values differ from the expected ones, so the comparisons fail if no file dialog
        // was seen.
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        QFileDialog::FileMode fileMode = QFileDialog::Directory;
        bool modal = false;
        QWidget *parent = nullptr;
        DialogSequence dialogs({ [&](QWidget *dialog) {
            if (auto *fileDialog = qobject_cast<QFileDialog *>(dialog)) {
                acceptMode = fileDialog->acceptMode();
                fileMode = fileDialog->fileMode();
                modal = fileDialog->isModal();
                parent = fileDialog->parentWidget();
            }
            // An empty choice cancels after the settings are recorded, so nothing is written.
            DialogSequence::chooseFile(QString())(dialog);
        } });
        QVERIFY(!window->veloriaStack->saveImage());
        QCOMPARE(dialogs.seen().size(), 1);
        QCOMPARE(dialogs.seen().at(0).objectName, QStringLiteral("file dialog"));
        QCOMPARE(dialogs.seen().at(0).caption, QStringLiteral("Save As"));
        QCOMPARE(acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(fileMode, QFileDialog::AnyFile);
        QVERIFY(modal);
        // The dialog must be modal and parented to veloriaStack.
        QCOMPARE(parent, window->veloriaStack);
    }

    void aCancelledImageDialogWritesNothing()
    {
        DialogSequence dialogs({ DialogSequence::chooseFile(QString()) });
        QVERIFY(!window->veloriaStack->saveImage());
        QCOMPARE(dialogs.seen().size(), 1);
        // A cancelled dialog leaves no files in the home folder.
        QCOMPARE(QDir(homePath()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_MAIN(TestImageWindowSave)
#include "tst_imagewindow_save.moc"
