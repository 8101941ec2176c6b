// The JPEG fetcher over real loopback HTTP against the stand-in service.

#include "myhttp.h"
#include "mywebjpeg.h"
#include "stackfilewriter.h"
#include "standinservice.h"

#include <QSignalSpy>
#include <QTest>

class TestMyWebJpeg : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fetchEmitsDecodedImage();
    void pathIsResolvedAgainstBase_data();
    void pathIsResolvedAgainstBase();
    void failedTransferEmitsNothing_data();
    void failedTransferEmitsNothing();
    void replyThatIsNoJpegResendsPreviousImage_data();
    void replyThatIsNoJpegResendsPreviousImage();
    void onlyTheByteHostIsRecorded();
    void fetcherWithoutHostFetchesNothing();
    void newHostAbandonsRunningFetch();
    void laterFetchReplacesRunningOne();

private:
    // Fetches \a path; true once the channel has ended the transfer.
    bool fetch(MyWebJPEG &fetcher, const QString &path);

    StandinService service;
    QByteArray jpegA;
    // The two images are 64x48 and 40x30, so their size alone tells them apart.
    QByteArray jpegB;
};

void TestMyWebJpeg::initTestCase()
{
    QVERIFY(service.isRunning());
    jpegA = encodeJpeg(makeTestImage(1, 64, 48));
    jpegB = encodeJpeg(makeTestImage(2, 40, 30));
    QVERIFY(service.put(QStringLiteral("small_slides/A"), jpegA));
    QVERIFY(service.put(QStringLiteral("small_slides/B"), jpegB));
    QVERIFY(service.put(QStringLiteral("small_slides/text"), "no picture here\n"));
    QVERIFY(service.put(QStringLiteral("small_slides/empty"), QByteArray()));
}

void TestMyWebJpeg::init()
{
    service.clearRules();
    service.clearLog();
}

bool TestMyWebJpeg::fetch(MyWebJPEG &fetcher, const QString &path)
{
    // The spy exists before get, so a done emitted at once is still counted.
    QSignalSpy done(fetcher.http, qOverload<>(&MyHTTP::done));
    QString p = path;
    fetcher.setPath(p);
    fetcher.get();
    // wait only sees signals that arrive while it waits, so count covers a done that came during
    // get itself.
    return done.wait(10000) || done.count() > 0;
}

void TestMyWebJpeg::fetchEmitsDecodedImage()
{
    MyWebJPEG fetcher;
    QList<QImage> received;
    connect(&fetcher, &MyWebJPEG::newImageAvailable, this,
        [&](QImage &image) { received.append(image); });
    // The char pointer overload of setHost is the one that records host, as
    // onlyTheByteHostIsRecorded shows.
    fetcher.setHost(service.url(QStringLiteral("/")).toLatin1().constData());
    QVERIFY(fetch(fetcher, QStringLiteral("/small_slides/A")));

    QCOMPARE(received.size(), 1);
    const QImage expected = QImage::fromData(jpegA, "JPEG");
    QVERIFY(!expected.isNull());
    QCOMPARE(received.first().size(), QSize(64, 48));
    // The received image is compared with a separately decoded copy of the same bytes, and the
    // image member keeps it.
    QCOMPARE(received.first(), expected);
    QCOMPARE(fetcher.image, expected);
}

void TestMyWebJpeg::pathIsResolvedAgainstBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("requestLine");

    QTest::newRow("root base, absolute path") << "/"
                                              << "/small_slides/A"
                                              << "GET /small_slides/A HTTP/1.1";
    QTest::newRow("absolute path replaces the base's path") << "/base/"
                                                            << "/small_slides/A"
                                                            << "GET /small_slides/A HTTP/1.1";
    QTest::newRow("relative path goes under the base's folder")
        << "/base/"
        << "small_slides/A"
        << "GET /base/small_slides/A HTTP/1.1";
}

void TestMyWebJpeg::pathIsResolvedAgainstBase()
{
    QFETCH(QString, base);
    QFETCH(QString, path);
    QFETCH(QString, requestLine);

    MyWebJPEG fetcher;
    QString url = service.url(base);
    fetcher.setHost(url);
    QVERIFY(fetch(fetcher, path));
    // The request line shows how the path combined with the base.
    QCOMPARE(service.requestLines(), QStringList { requestLine });
}

void TestMyWebJpeg::failedTransferEmitsNothing_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("value");

    QTest::newRow("server error status") << "status" << 500;
    QTest::newRow("not found status") << "status" << 404;
    QTest::newRow("redirect to itself") << "status" << 302;
    QTest::newRow("body cut short") << "cut" << 100;
}

void TestMyWebJpeg::failedTransferEmitsNothing()
{
    QFETCH(QString, rule);
    QFETCH(int, value);

    MyWebJPEG fetcher;
    QString url = service.url(QStringLiteral("/"));
    fetcher.setHost(url);
    QVERIFY(fetch(fetcher, QStringLiteral("/small_slides/A")));
    // The first successful fetch gives the later failure an image that must survive it.
    const QImage before = fetcher.image;
    QVERIFY(!before.isNull());

    if (rule == QLatin1String("status"))
        service.failWithStatus(QStringLiteral("/small_slides/B"), value);
    else
        service.cutAfter(QStringLiteral("/small_slides/B"), value);
    int images = 0;
    connect(&fetcher, &MyWebJPEG::newImageAvailable, this, [&] { ++images; });
    QVERIFY(fetch(fetcher, QStringLiteral("/small_slides/B")));
    QCOMPARE(fetcher.http->success(), 0);
    QCOMPARE(images, 0);
    // A failed transfer emits nothing and leaves the stored image unchanged.
    QCOMPARE(fetcher.image, before);
}

void TestMyWebJpeg::replyThatIsNoJpegResendsPreviousImage_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QSize>("sent");

    QTest::newRow("text after an image") << "A"
                                         << "text" << QSize(64, 48);
    QTest::newRow("empty body after an image") << "A"
                                               << "empty" << QSize(64, 48);
    // A null first skips the first fetch, so the only image that can be resent is a null one of
    // size 0x0.
    QTest::newRow("text before any image") << QString() << "text" << QSize(0, 0);
}

void TestMyWebJpeg::replyThatIsNoJpegResendsPreviousImage()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QSize, sent);

    MyWebJPEG fetcher;
    QString url = service.url(QStringLiteral("/small_slides/"));
    fetcher.setHost(url);
    if (!first.isEmpty())
        QVERIFY(fetch(fetcher, first));
    QList<QImage> received;
    connect(&fetcher, &MyWebJPEG::newImageAvailable, this,
        [&](QImage &image) { received.append(image); });
    QVERIFY(fetch(fetcher, second));
    // The transfer itself succeeds, only decoding fails; the fetcher then emits the image it
    // already holds, either the earlier image or a null one.
    QCOMPARE(fetcher.http->success(), 1);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().size(), sent);
    QCOMPARE(received.first().isNull(), first.isEmpty());
    QCOMPARE(fetcher.image.size(), sent);
}

void TestMyWebJpeg::onlyTheByteHostIsRecorded()
{
    MyWebJPEG fetcher;
    // host starts null, and a QString passed to setHost leaves it null while still setting http's
    // url.
    QVERIFY(fetcher.host.isNull());
    QString other = service.url(QStringLiteral("/base/"));
    fetcher.setHost(other);
    QVERIFY(fetcher.host.isNull());
    QCOMPARE(fetcher.http->url, QUrl(other));

    const QByteArray bytes = service.url(QStringLiteral("/")).toLatin1();
    fetcher.setHost(bytes.constData());
    QCOMPARE(fetcher.host, QString::fromLatin1(bytes));
    fetcher.setHost(other);
    // A later QString host changes http's url but keeps the recorded byte host.
    QCOMPARE(fetcher.host, QString::fromLatin1(bytes));
    QCOMPARE(fetcher.http->url, QUrl(other));
}

void TestMyWebJpeg::fetcherWithoutHostFetchesNothing()
{
    MyWebJPEG fetcher;
    fetcher.setPath("/small_slides/A");
    fetcher.get();
    QCOMPARE(fetcher.http->busy(), 0);
    // No reply object exists, so no request was started.
    QVERIFY(!fetcher.http->reply);

    // A fetch after the host is given shows the first one never went out.
    QString url = service.url(QStringLiteral("/"));
    fetcher.setHost(url);
    QVERIFY(fetch(fetcher, QStringLiteral("/small_slides/B")));
    // The log holds only B, so the earlier get without a host sent nothing.
    QCOMPARE(service.requestLines(), QStringList { "GET /small_slides/B HTTP/1.1" });
}

void TestMyWebJpeg::newHostAbandonsRunningFetch()
{
    // A's answer is held back 300 ms, so it is still pending when the host is set again.
    service.delay(QStringLiteral("/small_slides/A"), 300);
    MyWebJPEG fetcher;
    QList<QImage> received;
    connect(&fetcher, &MyWebJPEG::newImageAvailable, this,
        [&](QImage &image) { received.append(image); });
    QString url = service.url(QStringLiteral("/"));
    fetcher.setHost(url);
    fetcher.setPath("/small_slides/A");
    fetcher.get();
    // Waiting for A's request line makes sure that fetch is really in flight.
    QTRY_COMPARE(service.requestLines().size(), 1);

    fetcher.setHost(url);
    QVERIFY(fetch(fetcher, QStringLiteral("/small_slides/B")));
    // Only B's image arrives after the host is set again; the pending A brought none.
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().size(), QSize(40, 30));

    // A later fetch of the delayed image ends after the abandoned one would
    // have: only the later one may bring an image.
    QVERIFY(fetch(fetcher, QStringLiteral("/small_slides/A")));
    // Three requests went out (A abandoned, then B, then A again), but only two images arrived.
    QCOMPARE(service.requestLines().size(), 3);
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.last().size(), QSize(64, 48));
}

void TestMyWebJpeg::laterFetchReplacesRunningOne()
{
    // Slow enough that the first reply is still arriving when the second
    // fetch is asked for.
    service.sendSlowly(QStringLiteral("/small_slides/A"), 200, 20);
    MyWebJPEG fetcher;
    QList<QImage> received;
    connect(&fetcher, &MyWebJPEG::newImageAvailable, this,
        [&](QImage &image) { received.append(image); });
    QString url = service.url(QStringLiteral("/"));
    fetcher.setHost(url);
    fetcher.setPath("/small_slides/A");
    fetcher.get();
    // Waiting for bytes ensures the second fetch interrupts a body, not a pending request.
    QTRY_VERIFY(fetcher.http->length() > 0);

    QVERIFY(fetch(fetcher, QStringLiteral("/small_slides/B")));
    QCOMPARE(received.size(), 1);
    // Only B's image is emitted and the channel ends idle, so nothing of A followed.
    QCOMPARE(received.first(), QImage::fromData(jpegB, "JPEG"));
    QCOMPARE(fetcher.http->busy(), 0);
}

QTEST_MAIN(TestMyWebJpeg)
#include "tst_mywebjpeg.moc"
