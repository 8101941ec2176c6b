#include "cgroupfiles.h"
#include "decodeahead.h"
#include "imageregion.h"
#include "loadneed.h"
#include "stackfile.h"
#include "stackfilewriter.h"
#include "stackmemory.h"
#include "testfiles.h"
#include "truncatedjpeg.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>

Q_DECLARE_METATYPE(StackFileContents)
Q_DECLARE_METATYPE(StackMemory::Machine)

// What loading a stack takes, worked out from its JPEG headers, and the
// bounds it must stay within.
class TestStackMemory : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { StackMemory::setLimitForTests(0); }

    void framelessRangesTakePreviewSizedSlots_data();
    void framelessRangesTakePreviewSizedSlots();
    void onlyTheRegionsFirstPartIsResidentAtOnce();
    void theReaderRefusesWhatTheCheckCountsAsNothing_data();
    void theReaderRefusesWhatTheCheckCountsAsNothing();
    void aRefusedHeaderCostsNothing();
    void progressiveDecodersKeepEveryCoefficient();
    void whatTheProcessUsesIsSubtracted_data();
    void whatTheProcessUsesIsSubtracted();
    void addressSpaceLimitIsRead_data();
    void addressSpaceLimitIsRead();
    void cgroupMemoryMaxIsABound_data();
    void cgroupMemoryMaxIsABound();
    void theProcessReadsItsOwnUsage();
    void aTestLimitStandsForTheMachine();
};

namespace {

constexpr qint64 mib = qint64(1) << 20;
constexpr qint64 gib = qint64(1) << 30;
// The JPEG reader's own default, which the machine's check reads.
constexpr qint64 readerLimit = 128 * mib;

constexpr qint64 rgb32(int width, int height)
{
    return qint64(width) * height * 4;
}

// A range that starts as a JPEG does but holds no frame: it gets a slot and
// never decodes.
QByteArray frameless()
{
    return QByteArray("\xFF\xD8", 2) + QByteArray(200, 'x');
}

// Real bytes of the encoder, cut after the scan header and declaring size.
QByteArray declaring(const QSize &size, bool grey = false)
{
    QImage image = makeTestImage(1, 64, 48);
    if (grey)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    return truncatedDeclaring(encodeJpeg(image), size);
}

LoadNeed needOf(const StackFileContents &stack, qint64 allocationLimit = readerLimit)
{
    const QByteArray file = writeStackFile(stack);
    StackInfo info;
    const StackFile::Layout layout = StackFile::readLayout(file, info);
    return layout.ok ? loadNeed(file, layout, allocationLimit) : LoadNeed { -1, -1 };
}

// 40 images around a preview of the given size; the others as given.
StackFileContents aroundPreview(const QSize &preview, const QByteArray &other, int count = 40)
{
    StackFileContents stack;
    for (int j = 0; j < count; ++j)
        stack.jpegs << (j == StackFile::previewIndex(count) ? declaring(preview) : other);
    return stack;
}

} // namespace

void TestStackMemory::framelessRangesTakePreviewSizedSlots_data()
{
    QTest::addColumn<QByteArray>("other"); // the 39 images that are not the preview
    QTest::addColumn<qint64>("more"); // than for 39 ranges that are no JPEG at all

    // 1024 x 512 is 2 MiB in RGB32, a whole number of huge pages, so the
    // region grows by the slots alone.
    const qint64 slot = rgb32(1024, 512);
    QTest::newRow("frameless ranges") << frameless() << 39 * slot;
    // Each in its slot, the first one's unprocessed copy in one slot more.
    QTest::newRow("images of the preview's size") << declaring(QSize(1024, 512)) << 39 * slot;
    // A slot each all the same, and pixels of their own: the images, the
    // first one's unprocessed copy and black layer of its size.
    QTest::newRow("small images") << declaring(QSize(64, 48))
                                  << 39 * slot + (39 + 2) * rgb32(64, 48);
}

void TestStackMemory::framelessRangesTakePreviewSizedSlots()
{
    QFETCH(QByteArray, other);
    QFETCH(qint64, more);
    const QSize preview(1024, 512);
    const LoadNeed none = needOf(aroundPreview(preview, QByteArray(200, 'x')));
    const LoadNeed need = needOf(aroundPreview(preview, other));
    QVERIFY(none.resident > 0);
    // And the working memory of the decoders at work beside the preview's.
    const qint64 decoders = (DecodeAhead::maxHelpers - 1)
        * decoderCost(other.constData(), other.size(), 0).workingBytes;
    QCOMPARE(need.addressSpace - none.addressSpace, more + decoders);
    QCOMPARE(need.resident - none.resident, more + decoders);
}

// The region faults in its first 256 MiB when it is made, and the rest as
// the load writes its slots.
void TestStackMemory::onlyTheRegionsFirstPartIsResidentAtOnce()
{
    const QSize preview(1024, 1024); // 4 MiB a slot
    const int count = 100;
    const LoadNeed need = needOf(aroundPreview(preview, frameless(), count));
    // 100 slots and the unprocessed copy's, one huge page for alignment.
    const qint64 mapped = (count + 1) * rgb32(1024, 1024) + 2 * mib;
    QCOMPARE(
        qint64(ImageRegion::mappedLength(std::size_t((count + 1) * rgb32(1024, 1024)))), mapped);
    // The first 256 MiB, and the copy's slot, the last one: the preview is
    // the first image that decodes.
    const qint64 resident = 256 * mib + rgb32(1024, 1024);
    QCOMPARE(need.addressSpace - need.resident, mapped - resident);
}

void TestStackMemory::theReaderRefusesWhatTheCheckCountsAsNothing_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<qint64>("allocationLimit");
    QTest::addColumn<bool>("decodes");

    // 5790 x 5790 in RGB32 is 127.9 MiB, just under the reader's 128 MiB;
    // 5800 x 5800 is 128.3 MiB, just over.
    QTest::newRow("colour 5790 by 5790") << declaring(QSize(5790, 5790)) << readerLimit << true;
    QTest::newRow("colour 5800 by 5800") << declaring(QSize(5800, 5800)) << readerLimit << false;
    QTest::newRow("colour, exactly the limit")
        << declaring(QSize(8192, 4096)) << readerLimit << true;
    // The reader counts 4 bytes a pixel before it knows the format: a grey
    // 5800 x 5800 frame, 32 MiB decoded, is refused too.
    QTest::newRow("grey 5790 by 5790") << declaring(QSize(5790, 5790), true) << readerLimit << true;
    QTest::newRow("grey 5800 by 5800")
        << declaring(QSize(5800, 5800), true) << readerLimit << false;
    QTest::newRow("grey 5800 by 5800 without a limit")
        << declaring(QSize(5800, 5800), true) << qint64(0) << true;
    // The JPEG library's own bound on a side, whatever the limit.
    QTest::newRow("65501 wide") << declaring(QSize(65501, 1)) << qint64(0) << false;
    QTest::newRow("65500 wide") << declaring(QSize(65500, 1)) << readerLimit << true;
}

// The cost of each image against what the reader does with it.
void TestStackMemory::theReaderRefusesWhatTheCheckCountsAsNothing()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(qint64, allocationLimit);
    QFETCH(bool, decodes);
    const int oldLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(int(allocationLimit / mib));
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = QImageReader(&buffer, "JPEG").read();
    QCOMPARE(StackMemory::allocationLimit(), allocationLimit);
    QImageReader::setAllocationLimit(oldLimit);

    const DecoderCost cost = decoderCost(jpeg.constData(), jpeg.size(), allocationLimit);
    QCOMPARE(!image.isNull(), decodes);
    QCOMPARE(!cost.size.isEmpty(), decodes);
    if (decodes)
        QCOMPARE(cost.size, image.size());
    QCOMPARE(cost.imageBytes, image.sizeInBytes());
}

// A stack with one damaged header among small images is counted as the
// small images: the load shows the image before in its place.
void TestStackMemory::aRefusedHeaderCostsNothing()
{
    StackFileContents small;
    for (int j = 0; j < 20; ++j)
        small.jpegs << encodeJpeg(makeTestImage(j, 64, 48));
    StackFileContents damaged = small;
    damaged.jpegs[4] = declaring(QSize(65535, 65535));
    damaged.jpegs[12] = declaring(QSize(5800, 5800));
    StackFileContents undecodable = small;
    undecodable.jpegs[4] = undecodable.jpegs[12] = frameless();

    const LoadNeed need = needOf(damaged);
    QVERIFY(need.resident < 10 * mib);
    QCOMPARE(need.resident, needOf(undecodable).resident);
    // Without the reader's limit the 5800 x 5800 frame decodes and counts.
    QVERIFY(needOf(damaged, 0).resident >= need.resident + rgb32(5800, 5800));
}

void TestStackMemory::progressiveDecodersKeepEveryCoefficient()
{
    const QImage image = makeTestImage(3, 2000, 1500);
    QByteArray progressive;
    QBuffer buffer(&progressive);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    QVERIFY(writer.write(image));
    const QByteArray baseline = encodeJpeg(image);

    const DecoderCost whole = decoderCost(progressive.constData(), progressive.size(), readerLimit);
    const DecoderCost rows = decoderCost(baseline.constData(), baseline.size(), readerLimit);
    QCOMPARE(whole.imageBytes, rgb32(2000, 1500));
    QCOMPARE(rows.imageBytes, rgb32(2000, 1500));
    // The encoder samples colour at half the resolution both ways: 1.5
    // coefficients of 2 bytes a pixel.
    QVERIFY(whole.workingBytes >= qint64(2000) * 1500 * 3);
    QVERIFY(rows.workingBytes < qint64(2000) * 1500 / 8);
    // So is a file of another encoder.
    const QByteArray cjpeg = TestFiles::readFile(
        QStringLiteral(ZELVA_TEST_DATA_DIR "/colour-16x16-progressive-cjpeg.jpg"));
    QVERIFY(decoderCost(cjpeg.constData(), cjpeg.size(), readerLimit).workingBytes >= 16 * 16 * 3);
}

void TestStackMemory::whatTheProcessUsesIsSubtracted_data()
{
    QTest::addColumn<StackMemory::Machine>("machine");
    QTest::addColumn<qint64>("mapped"); // the load's need
    QTest::addColumn<qint64>("resident");
    QTest::addColumn<QString>("problem");

    StackMemory::Machine noLimit;
    noLimit.physical = 16 * gib;
    noLimit.used = { 40 * gib, 1 * gib };
    QTest::newRow("no address-space limit: half the memory less the resident size")
        << noLimit << 20 * gib << 7 * gib << QString();
    QTest::newRow("no address-space limit, a byte more")
        << noLimit << 20 * gib << 7 * gib + 1
        << "its images would need 7169 MB, more than the 7168 MB this computer can give";

    StackMemory::Machine limited = noLimit;
    limited.addressSpaceLimit = 3 * gib;
    limited.used = { 77 * mib, 50 * mib };
    QTest::newRow("3 GiB: the limit less the mapped size")
        << limited << 3 * gib - 77 * mib << 1 * gib << QString();
    QTest::newRow("3 GiB, a byte more")
        << limited << 3 * gib - 77 * mib + 1 << 1 * gib
        << "its images would need 2996 MB, more than the 2995 MB this computer can give";

    // An earlier window's images are the process's own.
    StackMemory::Machine full = limited;
    full.used = { 4 * gib, 2 * gib };
    QTest::newRow("already more mapped than the limit")
        << full << qint64(1) << qint64(1)
        << "its images would need 1 MB, more than the 0 MB this computer can give";

    StackMemory::Machine contained = noLimit;
    contained.cgroupRoom = 512 * mib;
    QTest::newRow("within the cgroup's room") << contained << 4 * gib << 512 * mib << QString();
    QTest::newRow("beyond the cgroup's room")
        << contained << 4 * gib << 512 * mib + 1
        << "its images would need 513 MB, more than the 512 MB this computer can give";

    StackMemory::Machine unknown;
    QTest::newRow("nothing known bounds nothing") << unknown << 64 * gib << 64 * gib << QString();
}

void TestStackMemory::whatTheProcessUsesIsSubtracted()
{
    QFETCH(StackMemory::Machine, machine);
    QFETCH(qint64, mapped);
    QFETCH(qint64, resident);
    QFETCH(QString, problem);
    QCOMPARE(StackMemory::problemWith({ mapped, resident }, machine), problem);
}

void TestStackMemory::addressSpaceLimitIsRead_data()
{
    QTest::addColumn<quint64>("soft");
    QTest::addColumn<qint64>("limit");

    QTest::newRow("no limit") << quint64(RLIM_INFINITY) << qint64(0);
    QTest::newRow("3 GiB") << quint64(3 * gib) << 3 * gib;
    QTest::newRow("above what qint64 holds")
        << quint64(std::numeric_limits<qint64>::max()) + 1 << std::numeric_limits<qint64>::max();
}

// As the process finds it: a child sets its own limit and reads it back, as
// a limit of 3 GiB would leave this process too little to go on with.
void TestStackMemory::addressSpaceLimitIsRead()
{
    QFETCH(quint64, soft);
    QFETCH(qint64, limit);
    QCOMPARE(StackMemory::addressSpaceLimitOf(rlim_t(soft)), limit);

    rlimit own {};
    QVERIFY(getrlimit(RLIMIT_AS, &own) == 0);
    if (own.rlim_max != RLIM_INFINITY && rlim_t(soft) > own.rlim_max)
        QSKIP("the hard limit is below the soft limit the case sets");
    int pipeEnds[2];
    QVERIFY(pipe(pipeEnds) == 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Nothing that allocates from here on.
        const rlimit set { rlim_t(soft), own.rlim_max };
        const qint64 read = setrlimit(RLIMIT_AS, &set) == 0 ? StackMemory::addressSpaceLimit() : -1;
        const bool written = write(pipeEnds[1], &read, sizeof read) == ssize_t(sizeof read);
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    qint64 read = -2;
    const bool gotIt = ::read(pipeEnds[0], &read, sizeof read) == ssize_t(sizeof read);
    close(pipeEnds[0]);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(gotIt);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(read, limit);
}

void TestStackMemory::cgroupMemoryMaxIsABound_data()
{
    QTest::addColumn<QByteArray>("top"); // memory.max, memory.current of the root itself
    QTest::addColumn<QByteArray>("outer"); // of /app
    QTest::addColumn<QByteArray>("inner"); // of /app/worker
    QTest::addColumn<QByteArray>("procSelfCgroup");
    QTest::addColumn<qint64>("room");

    const QByteArray none;
    const QByteArray inWorker = "0::/app/worker\n";
    QTest::newRow("none set") << none << QByteArray("max\n,1000") << QByteArray("max\n,500")
                              << inWorker << qint64(-1);
    QTest::newRow("own cgroup") << none << QByteArray("max\n,1000")
                                << QByteArray("1073741824\n,314572800\n") << inWorker
                                << 1 * gib - 300 * mib;
    QTest::newRow("the parent's room, tighter")
        << none << QByteArray("2147483648,1879048192") << QByteArray("1073741824,314572800")
        << inWorker << 256 * mib;
    QTest::newRow("more used than allowed")
        << none << QByteArray("1000,5000") << none << inWorker << qint64(0);
    QTest::newRow("no reading of the use")
        << none << QByteArray("4096,") << none << inWorker << qint64(4096);
    // A container with a cgroup namespace of its own sees its cgroup as the
    // root, and its limit in the root's memory.max.
    QTest::newRow("in the root of a container with a limit")
        << QByteArray("1073741824,1048576") << none << none << QByteArray("0::/\n")
        << 1 * gib - 1 * mib;
    QTest::newRow("no v2 cgroup") << QByteArray("1000,0") << QByteArray("1000,0")
                                  << QByteArray("1000,0") << QByteArray("4:memory:/app\n")
                                  << qint64(-1);
}

// A fake cgroup tree, as the kernel lays it out.
void TestStackMemory::cgroupMemoryMaxIsABound()
{
    QFETCH(QByteArray, top);
    QFETCH(QByteArray, outer);
    QFETCH(QByteArray, inner);
    QFETCH(QByteArray, procSelfCgroup);
    QFETCH(qint64, room);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("app/worker")));
    // "max,current"; an empty text writes neither file.
    const auto put = [&](const QString &folder, const QByteArray &files) {
        if (files.isEmpty())
            return true;
        const QList<QByteArray> texts = files.split(',');
        if (!TestFiles::writeFile(
                root.filePath(folder + QStringLiteral("memory.max")), texts.at(0)))
            return false;
        return texts.at(1).isEmpty()
            || TestFiles::writeFile(
                root.filePath(folder + QStringLiteral("memory.current")), texts.at(1));
    };
    QVERIFY(put(QString(), top));
    QVERIFY(put(QStringLiteral("app/"), outer));
    QVERIFY(put(QStringLiteral("app/worker/"), inner));

    QCOMPARE(StackMemory::cgroupRoom(CgroupFiles::upward(root.path(), procSelfCgroup)), room);
}

void TestStackMemory::theProcessReadsItsOwnUsage()
{
    const StackMemory::Usage parsed = StackMemory::usageOf("1000 200 30 4 0 50 0\n", 4096);
    QCOMPARE(parsed.mapped, qint64(1000) * 4096);
    QCOMPARE(parsed.resident, qint64(200) * 4096);
    QCOMPARE(StackMemory::usageOf("", 4096).mapped, qint64(0));

    const StackMemory::Machine machine = StackMemory::machine();
    QVERIFY(machine.physical > 0);
    QVERIFY(machine.used.resident > 0);
    QVERIFY(machine.used.mapped >= machine.used.resident);
    // 64 MiB more mapped, and resident once written, show in the next reading.
    QByteArray block(64 * mib, '\1');
    const StackMemory::Usage after = StackMemory::machine().used;
    QVERIFY(after.mapped >= machine.used.mapped + 60 * mib);
    QVERIFY(after.resident >= machine.used.resident + 60 * mib);
    QVERIFY(block.at(12345) == '\1');
}

void TestStackMemory::aTestLimitStandsForTheMachine()
{
    StackMemory::setLimitForTests(12345);
    const StackMemory::Machine machine = StackMemory::machine();
    QCOMPARE(machine.addressSpaceLimit, qint64(12345));
    QCOMPARE(machine.used.mapped, qint64(0));
    QVERIFY(StackMemory::problemWith({ 12345, 12345 }, machine).isEmpty());
    QVERIFY(!StackMemory::problemWith({ 12346, 12345 }, machine).isEmpty());
    StackMemory::setLimitForTests(0);
    QVERIFY(StackMemory::machine().used.mapped > 0);
}

QTEST_GUILESS_MAIN(TestStackMemory)
#include "tst_stackmemory.moc"
