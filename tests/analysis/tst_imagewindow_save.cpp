#include "tst_imagewindow_fixture.h"

#include "hostilefiles.h"
#include "jpgprefs.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QToolButton>

// "Save Current Image" and "Save Entire Stack", with a home folder of the
// test's own.
class TestImageWindowSave : public QObject {
    Q_OBJECT

    StackFolder folder;
    QString stackPath;
    std::unique_ptr<QTemporaryDir> home;
    WindowPtr window;

    QString homePath() const { return home->path(); }
    QString readPrefs() const
    {
        QFile file(homePath() + QStringLiteral("/.jpgprefs"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }
    void writePrefs(const QString &location) const
    {
        QFile file(homePath() + QStringLiteral("/.jpgprefs"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(location.toLatin1());
    }
    QList<SeenDialog> saveStack(std::deque<ModalAnswerer::Action> answers)
    {
        DialogSequence dialogs(std::move(answers));
        QTest::mouseClick(window->saveStackButton, Qt::LeftButton);
        return dialogs.seen();
    }
    static QString savedMessage(const QString &folder)
    {
        return QStringLiteral("ALL JPEG files have been saved in the directory ") + folder
            + QStringLiteral(".\nNote that all stacks save in the folder \"jpgs\".");
    }
    static int distance(QRgb a, QRgb b)
    {
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
    }

private slots:
    void initTestCase() { stackPath = folder.write(makeTestStack(40, false), "stack"); }

    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home->path().toLocal8Bit());
        QCOMPARE(QDir::homePath(), home->path());
        window = openWindow(stackPath, QStringLiteral("R1234 100 200"));
        QVERIFY(loadStack(window.get()));
    }

    void cleanup() { window.reset(); }

    void entireStackGoesToItsOwnFolderOnce()
    {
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
        QCOMPARE(readPrefs(), location);

        QStringList expected;
        for (int i = 1; i <= 40; ++i)
            expected << QStringLiteral("%1.jpg").arg(i);
        QStringList files = QDir(saved).entryList(QDir::Files);
        std::sort(files.begin(), files.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(files, expected);
        // Image index 9 is 10.jpg: nearer to the tenth image than to its neighbours.
        const QImage tenth(saved + QStringLiteral("/10.jpg"));
        QCOMPARE(QImageReader(saved + QStringLiteral("/10.jpg")).format(), QByteArray("jpeg"));
        const QPoint centre(16, 12);
        const auto &images = window->veloriaStack->images;
        const int own = distance(tenth.pixel(centre), images.at(9).pixel(centre));
        QVERIFY(own < distance(tenth.pixel(centre), images.at(8).pixel(centre)));
        QVERIFY(own < distance(tenth.pixel(centre), images.at(10).pixel(centre)));

        // A second time the folder counts as saved and nothing is written.
        QFile marker(saved + QStringLiteral("/1.jpg"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("kept");
        marker.close();
        seen = saveStack({ DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).caption, QStringLiteral("Stack exist"));
        QCOMPARE(seen.at(0).text, QStringLiteral("Stack has been saved in the directory ") + saved);
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll(), QByteArray("kept"));
    }

    void aFolderWithOneFileFewerIsWrittenAgain()
    {
        writePrefs(homePath());
        const QString saved = homePath() + QStringLiteral("/jpgs/R1234 100 200");
        QVERIFY(QDir().mkpath(saved));
        for (int i = 1; i <= 39; ++i) {
            QFile file(saved + QStringLiteral("/%1.jpg").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QList<SeenDialog> seen = saveStack({ DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).caption, QStringLiteral("Stack saved"));
        QCOMPARE(QDir(saved).entryList(QDir::Files).size(), 40);
        QVERIFY(!QImage(saved + QStringLiteral("/1.jpg")).isNull());
        QVERIFY(!QImage(saved + QStringLiteral("/40.jpg")).isNull());
    }

    void aCancelledLocationFallsBackToTheHomeFolder()
    {
        const QList<SeenDialog> seen = saveStack(
            { DialogSequence::chooseFile(QString()), DialogSequence::press(QStringLiteral("OK")),
                DialogSequence::press(QStringLiteral("OK")) });
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen.at(1).caption, QStringLiteral("Setting directory to default"));
        QCOMPARE(seen.at(1).text,
            QStringLiteral("Inappropriate selection! Setting directory to default: ") + homePath());
        QCOMPARE(seen.at(1).buttons, QStringList({ "OK" }));
        QCOMPARE(seen.at(2).caption, QStringLiteral("Stack saved"));
        QCOMPARE(readPrefs(), homePath());
        QCOMPARE(
            QDir(homePath() + QStringLiteral("/jpgs/R1234 100 200")).entryList(QDir::Files).size(),
            40);
    }

    void aStackNameCannotLeaveTheJpgsFolder_data()
    {
        QTest::addColumn<QString>("stackName");
        QTest::addColumn<QString>("folder");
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
            seen = saveStack({ DialogSequence::chooseFile(location),
                DialogSequence::press(QStringLiteral("OK")) });
        }
        QCOMPARE(seen.size(), 2);
        // No image fits either, and none is left cut short under its name.
        QCOMPARE(seen.at(1).caption, QStringLiteral("Stack not saved"));
        QVERIFY(seen.at(1).text.contains(QStringLiteral(". Not saved: 1.jpg, 2.jpg, ")));
        QCOMPARE(QDir(location + QStringLiteral("/jpgs/R1234 100 200")).entryList(QDir::Files),
            QStringList());
        QVERIFY(!QFile::exists(JpgPrefs::prefsPath()));
        QCOMPARE(QDir(homePath()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // A folder of images cut short would count as a saved stack.
        QVERIFY(QDir(location + QStringLiteral("/jpgs")).removeRecursively());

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

        QTest::newRow("first image undecodable") << QList<int> { 0 } << false << "1.jpg";
        // A later image that does not decode repeats the one before it.
        QTest::newRow("first two undecodable") << QList<int> { 0, 1 } << false << "1.jpg, 2.jpg";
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
        window = openWindow(folder.write(contents, "partly broken"), "R1234 100 200");
        QVERIFY(loadStack(window.get()));
        for (int i : undecodable)
            QVERIFY(window->veloriaStack->images.at(i).isNull());
        writePrefs(homePath());
        const QString jpgs = homePath() + QStringLiteral("/jpgs");
        const QString saved = jpgs + QStringLiteral("/R1234 100 200");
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
            QCOMPARE(QDir(jpgs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                QStringList { "R1234 100 200" });
            return;
        }
        const QStringList files = QDir(saved).entryList(QDir::Files);
        QCOMPARE(files.size(), 40 - undecodable.size());
        for (int i : undecodable)
            QVERIFY(!files.contains(JpgPrefs::imageFileName(i)));
    }

    void aLineEndInThePrefsFileIsPartOfTheLocation()
    {
        writePrefs(homePath() + QStringLiteral("/loc\n"));
        saveStack({ DialogSequence::press(QStringLiteral("OK")) });
        QVERIFY(QDir(homePath() + QStringLiteral("/loc\n/jpgs")).exists());
    }

    void currentImageIsWrittenAsJpegWhateverItsName()
    {
        window->stackSlider->setValue(7);
        const QString path = homePath() + QStringLiteral("/one.png");
        DialogSequence dialogs({ DialogSequence::chooseFile(path) });
        QTest::mouseClick(window->saveButton, Qt::LeftButton);
        QCOMPARE(dialogs.seen().size(), 1);
        QCOMPARE(dialogs.seen().at(0).objectName, QStringLiteral("file dialog"));
        QCOMPARE(QImageReader(path).format(), QByteArray("jpeg"));
        const QImage written(path);
        QCOMPARE(written.size(), window->veloriaStack->images.at(7).size());
    }

    void currentImageIsAskedForInASaveDialog()
    {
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
            DialogSequence::chooseFile(QString())(dialog);
        } });
        QVERIFY(!window->veloriaStack->saveImage());
        QCOMPARE(dialogs.seen().size(), 1);
        QCOMPARE(dialogs.seen().at(0).objectName, QStringLiteral("file dialog"));
        QCOMPARE(dialogs.seen().at(0).caption, QStringLiteral("Save As"));
        QCOMPARE(acceptMode, QFileDialog::AcceptSave);
        QCOMPARE(fileMode, QFileDialog::AnyFile);
        QVERIFY(modal);
        QCOMPARE(parent, window->veloriaStack);
    }

    void aCancelledImageDialogWritesNothing()
    {
        DialogSequence dialogs({ DialogSequence::chooseFile(QString()) });
        QVERIFY(!window->veloriaStack->saveImage());
        QCOMPARE(dialogs.seen().size(), 1);
        QCOMPARE(QDir(homePath()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_MAIN(TestImageWindowSave)
#include "tst_imagewindow_save.moc"
