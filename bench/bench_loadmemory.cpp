// The memory check that refuses a stack before its analysis window decodes
// anything must count what the load then takes. For each hostile stack (a
// big preview among small or frameless images, large progressive JPEGs, and
// one damaged huge header among camera frames) a fresh child process opens
// the window, presses "Load Stack" and reports its peak resident size
// (VmHWM) and peak mapped size (VmPeak); the reference is what the check
// counts in the same child: the process's resident and mapped size as the
// check reads them, plus the load's need. The goals: the resident peak stays
// within 1.25 times what the check counts, and every stack loads. The mapped
// peak is printed beside it: it also holds the allocator's arena of each
// thread (64 MiB of address space, mapped at twice that for a moment), which
// no load needs, since threads share arenas when no new one can be mapped.

#include "benchgoal.h"
#include "cameraframes.h"
#include "imagewindow.h"
#include "loadneed.h"
#include "procstatus.h"
#include "stackfile.h"
#include "stackfilewriter.h"
#include "stackmemory.h"
#include "stackneighborwin.h"
#include "statwindow.h"
#include "truncatedjpeg.h"
#include "veloriastack.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <cstring>

namespace {

constexpr double peakGoal = 1.25;
constexpr int depth = 40;
constexpr int childRuns = 3;

QByteArray encode(const QImage &image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A camera frame blown up to size: smooth, so a large frame takes few bytes.
QImage largeFrame(int depthIndex, const QSize &size)
{
    return cameraFrame(depthIndex, depth)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

struct HostileStack {
    const char *name;
    StackFileContents contents;
};

// The preview (image 19) 4000 x 3000, the others 64 x 48 or no frame at
// all: every range that starts as a JPEG still gets a slot of the preview's
// size.
HostileStack bigPreview()
{
    HostileStack stack { "big preview among small and frameless images", {} };
    for (int j = 0; j < depth; ++j) {
        if (j == StackFile::previewIndex(depth))
            stack.contents.jpegs << encode(largeFrame(j, QSize(4000, 3000)), false);
        else if (j % 2 == 0)
            stack.contents.jpegs << encodeJpeg(makeTestImage(j, 64, 48));
        else
            stack.contents.jpegs << QByteArray("\xFF\xD8", 2) + QByteArray(200, 'x');
    }
    return stack;
}

// Each decode keeps all coefficients until the last scan is in.
HostileStack progressive()
{
    HostileStack stack { "progressive JPEGs of 3000 x 2250", {} };
    for (int j = 0; j < 20; ++j)
        stack.contents.jpegs << encode(largeFrame(j, QSize(3000, 2250)), true);
    return stack;
}

// One header declares 65535 x 65535 and one 5800 x 5800: the reader
// refuses both, and the load shows the image before in their place.
HostileStack damagedHeader()
{
    HostileStack stack { "one damaged huge header among camera frames", {} };
    for (int j = 0; j < depth; ++j)
        stack.contents.jpegs << cameraFrameJpeg(j, depth);
    stack.contents.jpegs[7] = truncatedDeclaring(stack.contents.jpegs[7], QSize(65535, 65535));
    stack.contents.jpegs[23] = truncatedDeclaring(stack.contents.jpegs[23], QSize(5800, 5800));
    return stack;
}

// The child: the check's figures for the stack, taken as the window takes
// them (with the file's bytes in memory), then the real load and its peaks;
// all in bytes on one line, and whether the stack was refused.
int loadInChild(const QString &path)
{
    auto *window = new ImageWindow(nullptr, nullptr, false, {});
    window->veloriaStack->tempFile = path;
    window->pixResX = window->pixResY = 0.16f;
    qint64 countedMapped = 0;
    qint64 countedResident = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QByteArray bytes = file.readAll();
        StackInfo info;
        const StackFile::Layout layout = StackFile::readLayout(bytes, info);
        const LoadNeed need = loadNeed(bytes, layout, StackMemory::allocationLimit());
        const StackMemory::Usage used = StackMemory::machine().used;
        countedMapped = used.mapped + need.addressSpace;
        countedResident = used.resident + need.resident;
    }
    window->loadTemp();
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "the analysis window was never exposed\n");
    const bool refused = window->previewImage.isNull();
    if (!refused) {
        QEventLoop loop;
        QObject::connect(window, &ImageWindow::infoFromStack, &loop, &QEventLoop::quit);
        window->loadButton->click();
        loop.exec();
    }
    std::printf("%lld %lld %lld %lld %d %lld\n", countedMapped, countedResident,
        statusKiB("VmPeak:") * 1024, statusKiB("VmHWM:") * 1024, refused ? 1 : 0,
        qint64(window->veloriaStack->images.size()));
    delete window->statWindow;
    delete window->neighborWindow;
    delete window;
    return 0;
}

struct ChildReport {
    bool ok = false;
    qint64 countedMapped = 0;
    qint64 countedResident = 0;
    qint64 peakMapped = 0;
    qint64 peakResident = 0;
    bool refused = true;
    qint64 images = 0;
};

ChildReport runChild(const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--load"), path });
    ChildReport report;
    if (!child.waitForFinished(300000) || child.exitCode() != 0)
        return report;
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    if (fields.size() != 6)
        return report;
    report.countedMapped = fields[0].toLongLong();
    report.countedResident = fields[1].toLongLong();
    report.peakMapped = fields[2].toLongLong();
    report.peakResident = fields[3].toLongLong();
    report.refused = fields[4] == "1";
    report.images = fields[5].toLongLong();
    report.ok = report.countedResident > 0 && report.peakResident > 0;
    return report;
}

double mib(qint64 bytes)
{
    return double(bytes) / double(1 << 20);
}

int runAll()
{
    QTemporaryDir dir;
    int missed = 0;
    const HostileStack stacks[] = { bigPreview(), progressive(), damagedHeader() };
    for (const HostileStack &stack : stacks) {
        const QString path = dir.filePath(QString::fromLatin1(stack.name));
        writeStackFileTo(path, stack.contents);
        // The worst of a few children, each a first load.
        ChildReport report;
        for (int run = 0; run < childRuns; ++run) {
            const ChildReport next = runChild(path);
            if (!next.ok) {
                report = next;
                break;
            }
            if (!report.ok
                || double(next.peakResident) / double(next.countedResident)
                    > double(report.peakResident) / double(report.countedResident))
                report = next;
        }
        std::printf("== %s: %.0f KB file\n", stack.name, double(QFileInfo(path).size()) / 1000.0);
        if (!report.ok) {
            std::printf("the child's load failed\n");
            ++missed;
            continue;
        }
        std::printf("   worst of %d: counted resident %.0f MiB, mapped %.0f MiB; peaks: VmHWM %.0f "
                    "MiB, VmPeak "
                    "%.0f MiB; %lld images loaded%s\n",
            childRuns, mib(report.countedResident), mib(report.countedMapped),
            mib(report.peakResident), mib(report.peakMapped), report.images,
            report.refused ? ", REFUSED" : "");
        char detail[200];
        std::snprintf(detail, sizeof detail,
            "VmHWM %.0f MiB over the %.0f MiB the check counts; VmPeak %.0f over %.0f MiB",
            mib(report.peakResident), mib(report.countedResident), mib(report.peakMapped),
            mib(report.countedMapped));
        QByteArray name = QByteArray("load peak resident / checked, ") + stack.name;
        missed
            += reportGoal(name.constData(),
                   double(report.peakResident) / double(report.countedResident), peakGoal, detail)
            ? 0
            : 1;
        name = QByteArray("stack refused, ") + stack.name;
        missed += reportGoal(name.constData(), report.refused ? 1.0 : 0.0, 0.0,
                      "1 when the check refused a stack whose images fit")
            ? 0
            : 1;
    }
    return missed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0)
        return loadInChild(QString::fromLocal8Bit(argv[2]));
    runAll();
    return 0;
}
