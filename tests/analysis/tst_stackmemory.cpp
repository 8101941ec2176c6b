#include "stackfile.h"
#include "stackfilewriter.h"
#include "stackmemory.h"
#include "truncatedjpeg.h"

#include <QTest>

#include <unistd.h>

Q_DECLARE_METATYPE(StackFileContents)

// What a loaded stack holds in memory, from its images' declared sizes, and
// the bound it must stay within.
class TestStackMemory : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { StackMemory::setLimitForTests(0); }

    void loadBytesFollowTheDeclaredSizes_data();
    void loadBytesFollowTheDeclaredSizes();
    void aStackOverTheLimitIsRefused_data();
    void aStackOverTheLimitIsRefused();
    void boundOfTheMachine_data();
    void boundOfTheMachine();
    void theMachinesBoundIsHalfItsMemoryAtMost();
};

namespace {

constexpr qint64 rgb32(int width, int height)
{
    return qint64(width) * height * 4;
}

qint64 loadBytesOf(const StackFileContents &stack)
{
    const QByteArray file = writeStackFile(stack);
    StackInfo info;
    const StackFile::Layout layout = StackFile::readLayout(file, info);
    return layout.ok ? StackMemory::loadBytes(file, layout) : -1;
}

} // namespace

void TestStackMemory::loadBytesFollowTheDeclaredSizes_data()
{
    QTest::addColumn<StackFileContents>("stack");
    QTest::addColumn<qint64>("bytes");

    // Each image, then the first image's unprocessed copy, the shared black
    // layer and the preview.
    const qint64 small = rgb32(64, 48);
    QTest::newRow("four images") << makeTestStack(4, false, 64, 48) << (4 + 3) * small;
    QTest::newRow("with the neighbour images")
        << makeTestStack(4, true, 64, 48) << (4 + 8 + 3) * small;
    StackFileContents damaged = makeTestStack(4, false, 64, 48);
    damaged.jpegs[2] = QByteArray(300, 'x');
    QTest::newRow("an image that does not decode costs nothing") << damaged << (3 + 3) * small;
    StackFileContents mixed = makeTestStack(4, false, 64, 48);
    mixed.jpegs[1] = encodeJpeg(makeTestImage(1, 128, 96));
    QTest::newRow("the three more are of the largest size")
        << mixed << 3 * small + rgb32(128, 96) + 3 * rgb32(128, 96);
    StackFileContents truncated = makeTestStack(20, false);
    for (QByteArray &jpeg : truncated.jpegs)
        jpeg = truncatedDeclaring(jpeg, QSize(5790, 5790));
    QTest::newRow("twenty cut-off frames declaring 5790 by 5790")
        << truncated << (20 + 3) * rgb32(5790, 5790);
}

void TestStackMemory::loadBytesFollowTheDeclaredSizes()
{
    QFETCH(StackFileContents, stack);
    QFETCH(qint64, bytes);
    QCOMPARE(loadBytesOf(stack), bytes);
}

void TestStackMemory::aStackOverTheLimitIsRefused_data()
{
    QTest::addColumn<qint64>("slack"); // the limit less the need
    QTest::addColumn<QString>("problem");

    QTest::newRow("exactly the need") << qint64(0) << QString();
    QTest::newRow("a byte more") << qint64(1) << QString();
    // 8.2 MiB, rounded up; the limit is rounded down.
    QTest::newRow("a byte less") << qint64(
        -1) << "its images would need 9 MB, more than the 8 MB this computer can give";
}

void TestStackMemory::aStackOverTheLimitIsRefused()
{
    QFETCH(qint64, slack);
    QFETCH(QString, problem);
    const QByteArray file = writeStackFile(makeTestStack(4, false, 640, 480));
    StackInfo info;
    const StackFile::Layout layout = StackFile::readLayout(file, info);
    QVERIFY(layout.ok);
    StackMemory::setLimitForTests((4 + 3) * rgb32(640, 480) + slack);
    QCOMPARE(StackMemory::problem(file, layout), problem);
}

void TestStackMemory::boundOfTheMachine_data()
{
    QTest::addColumn<qint64>("physical");
    QTest::addColumn<qint64>("addressSpace");
    QTest::addColumn<qint64>("bound");

    const qint64 gib = qint64(1) << 30;
    QTest::newRow("no address-space limit") << 16 * gib << qint64(0) << 8 * gib;
    QTest::newRow("an address-space limit below half") << 16 * gib << 3 * gib << 3 * gib;
    QTest::newRow("an address-space limit above half") << 16 * gib << 12 * gib << 8 * gib;
    QTest::newRow("physical memory unknown") << qint64(0) << 3 * gib << 3 * gib;
    QTest::newRow("nothing known") << qint64(-1) << qint64(0) << qint64(0);
}

void TestStackMemory::boundOfTheMachine()
{
    QFETCH(qint64, physical);
    QFETCH(qint64, addressSpace);
    QFETCH(qint64, bound);
    QCOMPARE(StackMemory::boundOf(physical, addressSpace), bound);
}

void TestStackMemory::theMachinesBoundIsHalfItsMemoryAtMost()
{
    const qint64 physical = qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    const qint64 limit = StackMemory::limit();
    QVERIFY(limit > 0);
    QVERIFY(limit <= physical / 2);
    StackMemory::setLimitForTests(12345);
    QCOMPARE(StackMemory::limit(), qint64(12345));
    StackMemory::setLimitForTests(0);
    QCOMPARE(StackMemory::limit(), limit);
}

QTEST_GUILESS_MAIN(TestStackMemory)
#include "tst_stackmemory.moc"
