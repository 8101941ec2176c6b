#include "imagememory.h"
#include "tst_imagewindow_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QSlider>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

// A stack load that runs out of memory part of the way, in a child process
// whose address space is cut down after the window has read the stack file
// (so the load passed its memory check), as `ulimit -v` does to the program.
// The child reports what the user saw; the parent checks that it ended
// normally. The sanitizers reserve terabytes of address space for their
// shadow memory, so under them no limit on it can be set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZELVA_RESERVES_ADDRESS_SPACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZELVA_RESERVES_ADDRESS_SPACE 1
#endif
#endif

namespace {

const char childStackVariable[] = "ZELVA_TEST_LOAD_STACK";
const char childHeadroomVariable[] = "ZELVA_TEST_LOAD_HEADROOM_MIB";

qint64 mappedBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(0).toLongLong() * sysconf(_SC_PAGESIZE);
}

// The messages the user would have read, each answered with OK.
class MessageLog : public QObject {
public:
    MessageLog()
    {
        connect(&poll, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            ModalAnswerer::pressButton(box, QStringLiteral("OK"));
        });
        poll.start(10);
    }
    QStringList texts;
    QTimer poll;
};

// The child: opens the window, cuts the address space down to what it maps
// plus the headroom, loads, then uses the window as the user would.
int loadUnderLimit(int argc, char **argv)
{
    QApplication app(argc, argv);
    MessageLog messages;
    WindowPtr window = openWindow(qEnvironmentVariable(childStackVariable));
    if (!messages.texts.isEmpty() || window->previewImage.isNull()) {
        std::printf("not opened\n");
        return 0;
    }
    bool loaded = false;
    QObject::connect(window.get(), &ImageWindow::infoFromStack, [&] { loaded = true; });

    const qint64 headroom = qEnvironmentVariableIntValue(childHeadroomVariable) * (qint64(1) << 20);
    rlimit limit {};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = rlim_t(mappedBytes() + headroom);
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::printf("no limit\n");
        return 0;
    }

    QTest::mouseClick(window->loadButton, Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    while (!loaded && messages.texts.isEmpty() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A message shown during the load ends it; nothing may come after.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);

    // Still usable: stepping through the depths, a mark, the count cleared.
    VeloriaStack *display = window->veloriaStack;
    for (int value = 0; value <= window->stackSlider->maximum(); ++value)
        window->stackSlider->setValue(value);
    QTest::mousePress(display, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(display, QPoint(200, 120));
    QTest::mouseMove(display, QPoint(150, 200));
    QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(150, 200));
    display->grab();
    QTest::mouseClick(window->clearButton, Qt::LeftButton);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);

    int nullImages = 0;
    for (const QImage &image : display->images)
        nullImages += image.isNull() ? 1 : 0;
    std::printf(
        "loaded %d images %d null %d\n", loaded ? 1 : 0, int(display->images.size()), nullImages);
    for (const QString &text : messages.texts)
        std::printf("message %s\n", qPrintable(QString(text).replace(u'\n', u' ')));
    std::fflush(stdout);
    return 0;
}

} // namespace

enum class Outcome { Loaded, Refused, Either };
Q_DECLARE_METATYPE(Outcome)

class TestImageWindowMemory : public QObject {
    Q_OBJECT

    StackFolder folder;

    static QString memoryMessage(const QString &path)
    {
        return QStringLiteral("The stack file %1 cannot be read: not enough memory for the "
                              "stack's images.")
            .arg(path);
    }

    // "Load Stack", with the passes then run one by one by the test.
    static void startLoadByHand(ImageWindow *window)
    {
        QTest::mouseClick(window->loadButton, Qt::LeftButton);
        window->loadTimer->stop();
    }

    static void stroke(VeloriaStack *display)
    {
        QTest::mousePress(display, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(display, QPoint(40, 10));
        QTest::mouseMove(display, QPoint(40, 30));
        QTest::mouseRelease(display, Qt::LeftButton, {}, QPoint(10, 30));
    }

private slots:
    void cleanup() { ImageMemory::setAllocationsForTests(-1); }

    // The allocations that succeed before the memory runs out, counted from
    // the opening of the window or from "Load Stack": the preview's processed
    // copy, then the black mark layer; at the load, the image region first.
    void aStackWithoutMemoryForItsImagesIsRefused_data()
    {
        QTest::addColumn<bool>("atOpening");
        QTest::addColumn<int>("allocations");

        QTest::newRow("the preview's processing") << true << 0;
        QTest::newRow("the black mark layer") << true << 1;
        QTest::newRow("the image region, then the first image's processing") << false << 0;
    }

    void aStackWithoutMemoryForItsImagesIsRefused()
    {
        QFETCH(bool, atOpening);
        QFETCH(int, allocations);
        const QString path = folder.write(makeTestStack(4, true, 64, 48), "refused");
        std::unique_ptr<ModalAnswerer> answer(ModalAnswerer::pressing(QStringLiteral("OK")));
        if (atOpening)
            ImageMemory::setAllocationsForTests(allocations);
        WindowPtr window = openWindow(path);
        QCOMPARE(answer->answered(), atOpening);
        if (!atOpening) {
            QCOMPARE(window->neighborImages.size(), 9);
            ImageMemory::setAllocationsForTests(allocations);
            startLoadByHand(window.get());
            window->getSingleJPEG();
        }
        QVERIFY(answer->answered());
        QCOMPARE(answer->seen().caption, QStringLiteral("Stack file not readable"));
        QCOMPARE(answer->seen().text, memoryMessage(path));
        QVERIFY(window->isVisible());
        ImageMemory::setAllocationsForTests(-1);

        // Everything decoded is given back, and nothing goes on loading.
        VeloriaStack *display = window->veloriaStack;
        QVERIFY(display->images.isEmpty());
        QVERIFY(display->markLayers.isEmpty());
        QVERIFY(display->referenceImage.isNull());
        QVERIFY(window->previewImage.isNull());
        QVERIFY(window->neighborImages.isEmpty());
        QVERIFY(window->stackBuffer.isEmpty());
        QVERIFY(!window->stackFile.isOpen());
        if (atOpening) {
            QTest::mouseClick(window->loadButton, Qt::LeftButton);
            QCOMPARE(window->loadTimer, nullptr);
        } else {
            QVERIFY(!window->loadTimer->isActive());
        }
        // The window stays usable.
        for (int value = 0; value <= window->stackSlider->maximum(); ++value)
            window->stackSlider->setValue(value);
        stroke(display);
        QCOMPARE(display->markCount, 0);
        QVERIFY(!display->grab().isNull());
    }

    void aMarkWithoutMemoryForItsLayerIsRefused()
    {
        // At the widget's size, so that painting makes no scaled copy.
        WindowPtr window = openWindow(folder.write(makeTestStack(4, false, 640, 480), "unmarked"));
        VeloriaStack *display = window->veloriaStack;
        // The region only; the layer of the first mark finds no memory.
        ImageMemory::setAllocationsForTests(1);
        startLoadByHand(window.get());
        window->getSingleJPEG();
        std::unique_ptr<ModalAnswerer> answer(ModalAnswerer::pressing(QStringLiteral("OK")));
        stroke(display);
        QVERIFY(answer->answered());
        QCOMPARE(answer->seen().caption, QStringLiteral("Mark not made"));
        QCOMPARE(answer->seen().text,
            QStringLiteral("There is not enough memory for a mark on this image."));
        QCOMPARE(display->markCount, 0);
        QVERIFY(display->statList.isEmpty());
        QVERIFY(!display->marksWithin.at(0));

        // The load goes on, and with memory the next stroke is a mark.
        for (int pass = 1; pass < 4; ++pass)
            window->getSingleJPEG();
        QCOMPARE(display->images.size(), 4);
        ImageMemory::setAllocationsForTests(-1);
        window->stackSlider->setValue(2);
        stroke(display);
        QCOMPARE(display->markCount, 1);
    }

    void marksWithoutMemoryForTheirBufferShowOnceThereIsSome()
    {
        WindowPtr window = openWindow(folder.write(makeTestStack(4, false, 640, 480), "buffer"));
        window->contrastCheck->setChecked(false);
        VeloriaStack *display = window->veloriaStack;
        // The region and the mark's layer; not the buffer with the mark on top.
        ImageMemory::setAllocationsForTests(2);
        QVERIFY(loadStack(window.get()));
        stroke(display);
        QCOMPARE(display->markCount, 1);
        QCOMPARE(display->displayPixmaps.at(0).constBits(), display->images.at(0).constBits());
        QVERIFY(display->dirty.at(0));
        QCOMPARE(display->grab().toImage().pixel(25, 10), display->images.at(0).pixel(25, 10));

        ImageMemory::setAllocationsForTests(-1);
        display->update();
        QCOMPARE(display->grab().toImage().pixel(25, 10), qRgb(255, 255, 255));
        QVERIFY(!display->dirty.at(0));
    }

    void aSettingWithoutMemoryKeepsTheImageAsItWas()
    {
        WindowPtr window = openWindow(folder.write(makeTestStack(4, false, 64, 48), "settings"));
        VeloriaStack *display = window->veloriaStack;
        const QImage before = display->images.at(0);
        ImageMemory::setAllocationsForTests(0);
        window->brightnessSlider->setValue(150);
        QCOMPARE(display->brightness, 150);
        QCOMPARE(display->images.at(0), before);
        QCOMPARE(display->grab().toImage().pixel(5, 5), before.pixel(0, 0));

        ImageMemory::setAllocationsForTests(-1);
        window->brightnessSlider->setValue(160);
        QVERIFY(display->images.at(0) != before);
    }

    // Forty camera-sized images: about 50 MB of pixels, where the lower
    // headrooms run out at different images and stages of the load.
    void aLoadThatRunsOutOfMemoryStopsWithAMessage_data()
    {
        QTest::addColumn<int>("headroomMiB");
        QTest::addColumn<Outcome>("outcome");

        QTest::newRow("4 MiB") << 4 << Outcome::Refused;
        QTest::newRow("8 MiB") << 8 << Outcome::Refused;
        QTest::newRow("16 MiB") << 16 << Outcome::Refused;
        QTest::newRow("32 MiB") << 32 << Outcome::Refused;
        // Around the need, where the helpers' timing decides.
        QTest::newRow("48 MiB") << 48 << Outcome::Either;
        QTest::newRow("64 MiB") << 64 << Outcome::Either;
        QTest::newRow("96 MiB") << 96 << Outcome::Either;
        QTest::newRow("2 GiB") << 2048 << Outcome::Loaded;
    }

    void aLoadThatRunsOutOfMemoryStopsWithAMessage()
    {
#ifdef ZELVA_RESERVES_ADDRESS_SPACE
        QSKIP("the sanitizers' shadow memory leaves no room for a limit on the address space");
#endif
        QFETCH(int, headroomMiB);
        QFETCH(Outcome, outcome);
        static const QString path = folder.write(makeTestStack(40, false, 640, 480), "forty");

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(childStackVariable), path);
        environment.insert(QLatin1String(childHeadroomVariable), QString::number(headroomMiB));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        const QString report = QString::fromLocal8Bit(child.readAllStandardOutput());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit,
            qPrintable(QStringLiteral("the child crashed (signal %1); it reported: %2")
                           .arg(child.exitCode())
                           .arg(report)));
        QCOMPARE(child.exitCode(), 0);
        if (report.startsWith(QLatin1String("no limit")))
            QSKIP("the address space cannot be limited here");
        QVERIFY2(!report.startsWith(QLatin1String("not opened")), qPrintable(report));

        const QString loaded = QStringLiteral("loaded 1 images 40 null 0\n");
        if (outcome == Outcome::Loaded || (outcome == Outcome::Either && report == loaded)) {
            QCOMPARE(report, loaded);
            return;
        }
        // The load stops, says why, and gives back what it had decoded.
        const QStringList lines = report.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("loaded 0 images 0 null 0"));
        QVERIFY2(lines.size() >= 2, qPrintable(report));
        QVERIFY2(lines.at(1).contains(path), qPrintable(report));
        QVERIFY2(lines.at(1).contains(QLatin1String("not enough memory for the stack's images")),
            qPrintable(report));
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(childStackVariable))
        return loadUnderLimit(argc, argv);
    QApplication app(argc, argv);
    TestImageWindowMemory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_imagewindow_memory.moc"
