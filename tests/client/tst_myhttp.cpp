// The request channel over real loopback HTTP against the stand-in service.

#include "myhttp.h"
#include "progresssteps.h"
#include "replytext.h"
#include "standinservice.h"
#include "testhome.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

class TestMyHttp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void replyFillsBuffer_data();
    void replyFillsBuffer();
    void bufferKeepsItsSizeForTheNextTransfer();
    void releasedBufferStartsAfresh();
    void chunksAreGatheredInOrder();
    void zeroByteEndsTextButNotLength();

    void failedTransfer_data();
    void failedTransfer();
    void failedLargeTransferGivesItsMemoryBack();
    void getDataGathersChunks();
    void inactivityBound_data();
    void inactivityBound();

    void busyIsClearedBeforeDoneIndexThenDone();
    void progressDrivesAttachedBar();
    void setHostAbandonsRunningTransfer();
    void channelWithoutUrlDoesNothing();
    void getResolvesLocationAgainstUrl_data();
    void getResolvesLocationAgainstUrl();
    void getOnBusyChannelAbandonsRunningTransfer_data();
    void getOnBusyChannelAbandonsRunningTransfer();

private:
    // Returns size bytes cycling through the 26 lowercase letters, so a shifted, dropped or
    // repeated byte changes the content; for example byte 27 is 'b' because 27 % 26 is 1.
    static QByteArray pattern(int size);
    // Settings folder that initTestCase hands to TestHome for the whole test case.
    QTemporaryDir home;
    // One service shared by all tests: the bodies stored in initTestCase stay, while init clears
    // its rules and log.
    StandinService service;
};

QByteArray TestMyHttp::pattern(int size)
{
    // Uninitialized skips the zero fill because the loop writes every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int k = 0; k < size; ++k)
        bytes[k] = char('a' + k % 26);
    return bytes;
}

void TestMyHttp::initTestCase()
{
    QVERIFY(home.isValid());
    // The folder is set before the timeout is written, so the setting goes into the temporary
    // folder.
    TestHome::useSettingsFolder(home.path());
    // One second without a byte ends a transfer, so a silent server fails soon.
    QVERIFY(TestHome::setSetting(QStringLiteral("network/inactivityTimeout"), 1));
    // Body sizes sit around the 256-byte first buffer (255, 256, 10), with 200000 and 5000000
    // bytes for growth and cut tests and one body holding a zero byte.
    QVERIFY(service.isRunning());
    QVERIFY(service.put(QStringLiteral("stacks/empty"), QByteArray()));
    QVERIFY(service.put(QStringLiteral("stacks/b255"), pattern(255)));
    QVERIFY(service.put(QStringLiteral("stacks/b256"), pattern(256)));
    QVERIFY(service.put(QStringLiteral("stacks/b10"), pattern(10)));
    QVERIFY(service.put(QStringLiteral("stacks/big"), pattern(200000)));
    QVERIFY(service.put(QStringLiteral("stacks/large"), pattern(5000000)));
    // The explicit length 7 keeps the zero byte and what follows; without it QByteArray would stop
    // at the zero and store only abc.
    QVERIFY(service.put(QStringLiteral("stacks/zero"), QByteArray("abc\0def", 7)));
    QVERIFY(service.put(QStringLiteral("small_slides/S1"), "small S1"));
    QVERIFY(service.put(QStringLiteral("fiducials/S1"), "fiducials S1"));
}

void TestMyHttp::init()
{
    // Delays, cuts, chunking and status rules of the previous test would otherwise still apply to
    // its paths; the stored bodies remain.
    service.clearRules();
    service.clearLog();
}

void TestMyHttp::replyFillsBuffer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bufferSize");

    // One spare byte must stay behind the data: 256 bytes do not fit 256.
    QTest::newRow("255 bytes fit the first buffer") << "b255" << 255 << 256;
    // 537 is 256 for the first buffer, plus the 256-byte chunk, plus 25.
    QTest::newRow("256 bytes grow it by the chunk and 25") << "b256" << 256 << 537;
    // An empty body still counts as success, with length 0 and the first buffer of 256 left
    // untouched.
    QTest::newRow("empty reply succeeds with nothing") << "empty" << 0 << 256;
}

void TestMyHttp::replyFillsBuffer()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, bufferSize);

    MyHTTP channel;
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(service.url(QStringLiteral("/stacks/") + name));
    channel.get();
    // busy is already 1 when get() returns, before the event loop has run any network code.
    QCOMPARE(channel.busy(), 1);
    QTRY_COMPARE(done.count(), 1);

    QCOMPARE(channel.success(), 1);
    QCOMPARE(channel.busy(), 0);
    QCOMPARE(channel.length(), size);
    // bufferSize is read directly, so each row pins the growth rule to an exact number.
    QCOMPARE(channel.bufferSize, bufferSize);
    // The strict less-than is the spare byte the data rule above requires.
    QVERIFY(channel.length() < channel.bufferSize);
    QCOMPARE(QByteArray(channel.data(), channel.length()), pattern(size));
}

void TestMyHttp::bufferKeepsItsSizeForTheNextTransfer()
{
    MyHTTP channel;
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(service.url(QStringLiteral("/stacks/b256")));
    channel.get();
    QTRY_COMPARE(done.count(), 1);
    // 256 bytes again need 257, so the buffer grew to 537 as in replyFillsBuffer.
    QCOMPARE(channel.bufferSize, 537);

    channel.setHost(service.url(QStringLiteral("/stacks/b10")));
    channel.get();
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(channel.length(), 10);
    // The 10-byte reply fits, so the 537-byte buffer is reused, not shrunk back to 256, and its
    // contents are replaced, not appended to.
    QCOMPARE(channel.bufferSize, 537);
    QCOMPARE(QByteArray(channel.data(), channel.length()), pattern(10));
}

// Once a stack is stored its bytes go; the next transfer grows a fresh
// buffer by the chunk and 25 bytes again. A body of megabytes takes the
// buffer's large growth, which must keep every byte in place.
void TestMyHttp::releasedBufferStartsAfresh()
{
    MyHTTP channel;
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(service.url(QStringLiteral("/stacks/large")));
    channel.get();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(channel.success(), 1);
    // Even after the large growth steps for 5000000 bytes, a spare byte still stays behind the
    // data.
    QVERIFY(channel.length() < channel.bufferSize);
    QCOMPARE(QByteArray(channel.data(), channel.length()), pattern(5000000));

    // releaseBuffer returns the channel to its first state, length 0 and a 256-byte buffer; the
    // 256-byte body that follows grows it to 537 again.
    channel.releaseBuffer();
    QCOMPARE(channel.length(), 0);
    QCOMPARE(channel.bufferSize, 256);

    channel.setHost(service.url(QStringLiteral("/stacks/b256")));
    channel.get();
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(channel.bufferSize, 537);
    QCOMPARE(QByteArray(channel.data(), channel.length()), pattern(256));
}

void TestMyHttp::chunksAreGatheredInOrder()
{
    // Many small chunks: each growth must keep what came before in place.
    service.sendSlowly(QStringLiteral("/stacks/big"), 7000, 1);
    MyHTTP channel;
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(service.url(QStringLiteral("/stacks/big")));
    channel.get();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(channel.success(), 1);
    QCOMPARE(QByteArray(channel.data(), channel.length()), pattern(200000));
    QVERIFY(channel.length() < channel.bufferSize);
}

void TestMyHttp::zeroByteEndsTextButNotLength()
{
    MyHTTP channel;
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(service.url(QStringLiteral("/stacks/zero")));
    channel.get();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(channel.success(), 1);
    // length counts all 7 bytes, including the zero, while replyText reads the data as text and
    // stops at the zero.
    QCOMPARE(channel.length(), 7);
    QCOMPARE(replyText(&channel), QStringLiteral("abc"));
}

void TestMyHttp::failedTransfer_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("value");

    // An answer other than 2xx is no reply: its body, here "Status <code>",
    // never reaches the receivers, and a redirect is not followed.
    QTest::newRow("redirect to itself") << "status" << 302;
    QTest::newRow("moved for good") << "status" << 301;
    QTest::newRow("not found, with a body") << "status" << 404;
    QTest::newRow("server error, with a body") << "status" << 500;
    QTest::newRow("body cut short and connection closed") << "cut" << 1000;
    QTest::newRow("chunked body cut short") << "chunked cut" << 30000;
    QTest::newRow("connection refused") << "refused" << 0;
}

void TestMyHttp::failedTransfer()
{
    QFETCH(QString, rule);
    QFETCH(int, value);

    QString url = service.url(QStringLiteral("/stacks/big"));
    // Three kinds of failure: a status rule on the big body, a cut after value bytes (optionally
    // chunked), or a URL pointing at a port that no longer listens.
    const bool status = rule == QLatin1String("status");
    if (status) {
        service.failWithStatus(QStringLiteral("/stacks/big"), value);
    } else if (rule.endsWith(QLatin1String("cut"))) {
        service.cutAfter(QStringLiteral("/stacks/big"), value);
        if (rule.startsWith(QLatin1String("chunked")))
            service.sendChunked(QStringLiteral("/stacks/big"), 10000, 1);
    } else {
        // The listener only reserves a free loopback port; it is destroyed at the end of this
        // block, so nothing listens when the channel connects and the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/stacks/big").arg(closed.serverPort());
    }

    MyHTTP channel;
    // Index 4 must come back unchanged in done(int), even on failure.
    channel.setIndex(4);
    int lengthAtDone = -1;
    // The length is captured while done(int) runs, because once both signals are over a failed
    // transfer's bytes are gone; for status failures it is already 0 at that point.
    connect(
        &channel, qOverload<int>(&MyHTTP::done), this, [&] { lengthAtDone = channel.length(); });
    QSignalSpy doneIndex(&channel, qOverload<int>(&MyHTTP::done));
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(url);
    channel.get();
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(doneIndex.count(), 1);
    QCOMPARE(doneIndex.first().first().toInt(), 4);
    QCOMPARE(channel.success(), 0);
    QCOMPARE(channel.busy(), 0);
    if (status) {
        QCOMPARE(lengthAtDone, 0);
        // A single logged request shows that neither 301 nor 302 was followed, even when the
        // redirect points at the same target.
        QCOMPARE(service.requestTargets(), QStringList { "/stacks/big" });
    }
    // Nothing of a failed transfer is kept.
    QCOMPARE(channel.length(), 0);
    // bufferSize back at 256 shows the buffer was released, not just emptied.
    QCOMPARE(channel.bufferSize, 256);
}

// 3 MB of an announced 5 MB, then the connection closes: the receivers of
// done() still see what came (the network layer may drop the last bytes
// before the close), and once they have run the memory is given back; the
// channel's next transfer grows a fresh buffer.
void TestMyHttp::failedLargeTransferGivesItsMemoryBack()
{
    // The connection ends after 3000000 of the 5000000 announced bytes.
    service.cutAfter(QStringLiteral("/stacks/large"), 3000000);
    MyHTTP channel;
    int lengthAtDone = -1;
    int sizeAtDone = -1;
    connect(&channel, qOverload<int>(&MyHTTP::done), this, [&] {
        lengthAtDone = channel.length();
        sizeAtDone = channel.bufferSize;
    });
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(service.url(QStringLiteral("/stacks/large")));
    channel.get();
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);

    QCOMPARE(channel.success(), 0);
    QVERIFY2(
        lengthAtDone > 0 && lengthAtDone <= 3000000, qPrintable(QString::number(lengthAtDone)));
    // The spare-byte rule holds for partial data too.
    QVERIFY(sizeAtDone > lengthAtDone);
    QCOMPARE(channel.length(), 0);
    // Memory is handed back after the done(int) receivers have run, which is why the captured
    // values differ from these.
    QCOMPARE(channel.bufferSize, 256);

    channel.setHost(service.url(QStringLiteral("/stacks/b256")));
    channel.get();
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(channel.success(), 1);
    // A fresh 256-byte buffer grows to 537 for 256 bytes, which proves the large buffer was not
    // kept.
    QCOMPARE(channel.bufferSize, 537);
    QCOMPARE(QByteArray(channel.data(), channel.length()), pattern(256));
}

// Chunks handed to the slot directly are gathered in order, by the same
// growth as a transfer's: one spare byte always stays behind them.
void TestMyHttp::getDataGathersChunks()
{
    MyHTTP channel;
    // Called as a slot with no reply object: 255 bytes plus the spare byte exactly fill the first
    // 256-byte buffer, so it does not grow yet.
    channel.getData(pattern(255), nullptr);
    QCOMPARE(channel.bufferSize, 256);
    channel.getData(QByteArray("xyz"), nullptr);
    // 258 bytes would need 259 with the spare byte, so the buffer grows by the 3-byte chunk and 25
    // from 256 to 284.
    QCOMPARE(channel.bufferSize, 256 + 3 + 25);
    QCOMPARE(channel.length(), 258);
    // The second chunk follows the first in place, so growing the buffer lost nothing.
    QCOMPARE(QByteArray(channel.data(), channel.length()), pattern(255) + "xyz");
}

void TestMyHttp::inactivityBound_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("success");

    // The listener takes the connection and never answers.
    QTest::newRow("silent server fails") << "silent" << 0;
    // 20000 bytes every 300 ms: over three seconds in all, never a second's pause.
    QTest::newRow("slow server that keeps sending") << "slow" << 1;
}

void TestMyHttp::inactivityBound()
{
    QFETCH(QString, server);
    QFETCH(int, success);

    // Declared outside the if so it keeps listening for the whole transfer, unlike the destroyed
    // listener in failedTransfer.
    QTcpServer silent;
    QString url = service.url(QStringLiteral("/stacks/big"));
    if (server == QLatin1String("silent")) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/stacks/big").arg(silent.serverPort());
    } else {
        // Ten pieces of 20000 bytes make up the 200000-byte body, and each gap of 300 ms stays
        // under the one-second setting.
        service.sendSlowly(QStringLiteral("/stacks/big"), 20000, 300);
    }

    MyHTTP channel;
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(url);
    channel.get();
    // The 10000 ms wait is longer than both the one-second inactivity bound and the slow server's
    // total sending time.
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(channel.success(), success);
    // A failure keeps no bytes, while success keeps all 200000.
    QCOMPARE(channel.length(), success ? 200000 : 0);
}

void TestMyHttp::busyIsClearedBeforeDoneIndexThenDone()
{
    MyHTTP channel;
    channel.setIndex(3);
    QStringList seen;
    connect(&channel, qOverload<int>(&MyHTTP::done), this, [&](int index) {
        // busy is read inside each receiver, so the list records the state each of the two signals
        // sees, in the order they arrive.
        seen << QStringLiteral("done(%1) busy %2").arg(index).arg(channel.busy());
    });
    connect(&channel, qOverload<>(&MyHTTP::done), this,
        [&] { seen << QStringLiteral("done() busy %1").arg(channel.busy()); });
    channel.setHost(service.url(QStringLiteral("/stacks/b10")));
    channel.get();
    QTRY_COMPARE(seen.size(), 2);
    // done(int) comes first and done() second, and busy is already 0 in both.
    QCOMPARE(seen, QStringList({ "done(3) busy 0", "done() busy 0" }));
}

void TestMyHttp::progressDrivesAttachedBar()
{
    // Slow enough for the network layer to report progress before the end.
    service.sendChunked(QStringLiteral("/stacks/big"), 20000, 40);
    QProgressBar bar;
    MyHTTP channel;
    channel.useProgressBar(&bar);
    // Attaching a bar sets barEnabled to 1.
    QCOMPARE(channel.barEnabled, 1);
    QSignalSpy progress(&channel, &MyHTTP::progress);
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));

    // Two transfers: the bar stays attached to every transfer of the channel.
    for (int round = 1; round <= 2; ++round) {
        channel.setHost(service.url(QStringLiteral("/stacks/") + (round == 1 ? "big" : "b256")));
        channel.get();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), round, 20000);
        const int size = round == 1 ? 200000 : 256;
        // The last report of each transfer is the full size, and the bar's value follows it.
        QCOMPARE(progress.last().at(0).toInt(), size);
        QCOMPARE(bar.value(), size);
    }
    // A chunked body announces no total: the bar has no steps while it runs.
    QVERIFY(progress.count() > 2);
    // The first report has total 0 because the chunked big body announces none, and it comes
    // before the last byte.
    QCOMPARE(progress.first().at(1).toInt(), 0);
    QVERIFY(progress.first().at(0).toInt() < 200000);
    // The chunk rule covers only /stacks/big, so round two's 256-byte body announces its length
    // and the bar ends with 256 steps.
    QCOMPARE(totalSteps(&bar), 256);

    // Detaching with nullptr clears barEnabled. Progress is still emitted, with 10 at the end, but
    // the bar keeps its last value of 256.
    channel.useProgressBar(nullptr);
    QCOMPARE(channel.barEnabled, 0);
    channel.setHost(service.url(QStringLiteral("/stacks/b10")));
    channel.get();
    QTRY_COMPARE(done.count(), 3);
    QCOMPARE(progress.last().at(0).toInt(), 10);
    QCOMPARE(bar.value(), 256);
}

void TestMyHttp::setHostAbandonsRunningTransfer()
{
    // 1000 bytes every 20 ms takes about 4 s for 200000 bytes, so the transfer is still running
    // when the host changes.
    service.sendSlowly(QStringLiteral("/stacks/big"), 1000, 20);
    MyHTTP channel;
    QSignalSpy doneIndex(&channel, qOverload<int>(&MyHTTP::done));
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(service.url(QStringLiteral("/stacks/big")));
    channel.get();
    // Waiting for bytes makes sure the first transfer is inside its body, not still connecting.
    QTRY_VERIFY(channel.length() > 0);

    channel.setHost(service.url(QStringLiteral("/stacks/b10")));
    // Right after setHost, busy still reads 1.
    QCOMPARE(channel.busy(), 1);
    channel.get();
    // Only one pair of done signals arrives, and it carries the 10 bytes; the big transfer
    // produced neither signal.
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(doneIndex.count(), 1);
    QCOMPARE(QByteArray(channel.data(), channel.length()), pattern(10));

    // Nothing of the first transfer may follow: a third, later transfer is the
    // only other end the channel reports.
    channel.setHost(service.url(QStringLiteral("/stacks/b255")));
    channel.get();
    QTRY_COMPARE(done.count(), 2);
    QCOMPARE(doneIndex.count(), 2);
    QCOMPARE(QByteArray(channel.data(), channel.length()), pattern(255));
}

void TestMyHttp::channelWithoutUrlDoesNothing()
{
    MyHTTP idle;
    QSignalSpy idleDone(&idle, qOverload<>(&MyHTTP::done));
    QSignalSpy idleProgress(&idle, &MyHTTP::progress);
    // Without setHost, neither form of get sends a request, and busy stays 0.
    idle.get();
    idle.get("/stacks/b10");
    QCOMPARE(idle.busy(), 0);

    // A transfer on another channel lets the event loop deliver anything the
    // idle channel might have sent meanwhile.
    MyHTTP other;
    QSignalSpy otherDone(&other, qOverload<>(&MyHTTP::done));
    other.setHost(service.url(QStringLiteral("/stacks/b10")));
    other.get();
    QTRY_COMPARE(otherDone.count(), 1);
    QCOMPARE(idleDone.count(), 0);
    QCOMPARE(idleProgress.count(), 0);
    QCOMPARE(idle.busy(), 0);
    // The service logged only the other channel's request, so neither call on idle reached the
    // network.
    QCOMPARE(service.requestTargets(), QStringList { "/stacks/b10" });
}

void TestMyHttp::getResolvesLocationAgainstUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("target");

    QTest::newRow("a path with a slash replaces the path") << "/cgi-bin/tallex?f=ja&c=1"
                                                           << "/small_slides/S1"
                                                           << "/small_slides/S1";
    QTest::newRow("a path under the base URL") << "/"
                                               << "/fiducials/S1"
                                               << "/fiducials/S1";
    QTest::newRow("a full URL replaces the whole") << "/nowhere/else"
                                                   << "FULL/small_slides/S1"
                                                   << "/small_slides/S1";
}

void TestMyHttp::getResolvesLocationAgainstUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, location);
    QFETCH(QString, target);
    location.replace(QLatin1String("FULL"), QStringLiteral("http://") + service.host());

    MyHTTP channel;
    QSignalSpy done(&channel, qOverload<>(&MyHTTP::done));
    channel.setHost(service.url(base));
    channel.get(location.toLatin1().constData());
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(channel.success(), 1);
    // The single logged target shows how location was resolved: a leading slash replaces the
    // base's path and query, and a full URL replaces everything.
    QCOMPARE(service.requestTargets(), QStringList { target });
}

void TestMyHttp::getOnBusyChannelAbandonsRunningTransfer_data()
{
    QTest::addColumn<QString>("running");

    // Asked for and not yet answered, or with its body on the way.
    QTest::newRow("head still awaited") << "delayed";
    QTest::newRow("body arriving") << "arriving";
}

void TestMyHttp::getOnBusyChannelAbandonsRunningTransfer()
{
    QFETCH(QString, running);

    // b255's head comes after 200 ms. The big body comes 5000 bytes every 20 ms, 40 pieces in
    // about 800 ms, so either is still running at the second get.
    service.delay(QStringLiteral("/stacks/b255"), 200);
    service.sendSlowly(QStringLiteral("/stacks/big"), 5000, 20);
    MyHTTP channel;
    QList<QByteArray> replies;
    connect(&channel, qOverload<>(&MyHTTP::done), this,
        [&] { replies << QByteArray(channel.data(), channel.length()); });
    channel.setHost(service.url(QStringLiteral("/")));
    if (running == QLatin1String("delayed")) {
        channel.get("/stacks/b255");
    } else {
        channel.get("/stacks/big");
        QTRY_VERIFY(channel.length() > 0);
    }
    // get on a busy channel starts the new transfer at once: busy stays 1 and length drops to 0,
    // so no bytes of the running body are kept.
    channel.get("/stacks/b10");
    QCOMPARE(channel.busy(), 1);
    QCOMPARE(channel.length(), 0);
    QTRY_COMPARE(replies.size(), 1);
    // The first reply delivered is b10's, so the abandoned transfer never reached done().
    QCOMPARE(replies.at(0), pattern(10));
    QCOMPARE(channel.success(), 1);

    // The same slow reply again ends after the abandoned one would have:
    // nothing of that one may come before it or be appended to it.
    channel.get(running == QLatin1String("delayed") ? "/stacks/b255" : "/stacks/big");
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 2, 20000);
    QCOMPARE(replies.at(1), running == QLatin1String("delayed") ? pattern(255) : pattern(200000));
    QCOMPARE(channel.success(), 1);
    QCOMPARE(service.requestTargets().last(),
        running == QLatin1String("delayed") ? "/stacks/b255" : "/stacks/big");
}

QTEST_MAIN(TestMyHttp)
#include "tst_myhttp.moc"
