// The whole-slide preview against the stand-in service on loopback: the
// image and fiducials it asks for, the view it shows, dragging it with the
// mouse, and what stays when a fetch fails.

#include "privatemariadb.h"
#include "slidepreviewtest.h"
#include "stackfilewriter.h"
#include "standinservice.h"
#include "testhome.h"
#include "veloriahrp.h"
#include "wholeslide.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(IntegerPair)

namespace {

// Square corners: 2800 by 1700 image pixels from (100, 200), the default
// slide size; the slide's middle lies at (1500, 1050).
const QByteArray scopeCorners = "100\n200\n2900\n200\n100\n1900\n2900\n1900\n";
// The same square moved by (100, 100): the middle at (1600, 1150).
const QByteArray plainCorners = "200\n300\n3000\n300\n200\n2000\n3000\n2000\n";
// 2600 by 1800 image pixels from (300, 100): the middle at (1600, 1000).
const QByteArray otherCorners = "300\n100\n2900\n100\n300\n1900\n2900\n1900\n";

CoordinateTriple stage(float x, float y)
{
    CoordinateTriple t;
    t.x = x;
    t.y = y;
    return t;
}

const CoordinateTriple slideMiddle = stage(378350, 251625);

} // namespace

class TestVeloriaHRP : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void startsOnTheSlideMiddleWithNothingShown();
    void slideAsksImageThenFiducialsInTurn_data();
    void slideAsksImageThenFiducialsInTurn();
    void mappingFollowsEachSlide();
    void secondOfTwoQuickSlidesHolds_data();
    void secondOfTwoQuickSlidesHolds();
    void plainFileOfTheSlideBeforeIsNotTaken();
    void slideNameStaysOneSegment();
    void latin1NamesGoOutByteForByte();
    void dotNamesFetchOnlyTheScopeFile_data();
    void dotNamesFetchOnlyTheScopeFile();
    void noHostFetchesNothing();
    void consoleNotesOfTheFallback();

    void viewCentredOnLocation_data();
    void viewCentredOnLocation();
    void dragMovesTheCentreTwiceAsFar();
    void dragBeyondTheBandKeepsTheWindowOnTheEdge();
    void imageOffShowsNullStateWhateverItHolds();
    void flagShowsAtTheNextPaint();
    void smallImageLeavesTheBandGray();

    void failedImageKeepsTheOldPicture_data();
    void failedImageKeepsTheOldPicture();

private:
    // A preview of the main window's size, shown, its base URL on the service.
    std::unique_ptr<VeloriaHRP> makePreview(bool withHost = true);
    // Asks for slide and waits until the image and the fiducials are in.
    void load(VeloriaHRP &hrp, const QString &slide, const QString &scope);

    QTemporaryDir home;
    StandinService service;
    QImage slide1;
    QImage slide2;
};

void TestVeloriaHRP::initTestCase()
{
    QVERIFY(home.isValid());
    TestHome::useHome(home.path());
    TestHome::useSettingsFolder(home.filePath(QStringLiteral(".config")));
    QVERIFY(service.isRunning());

    const QByteArray jpeg1 = encodeJpeg(makeWholeSlideImage(1));
    const QByteArray jpeg2 = encodeJpeg(makeWholeSlideImage(2));
    // What the preview must show is what the JPEG decoder makes of the bytes.
    slide1 = QImage::fromData(jpeg1, "JPEG");
    slide2 = QImage::fromData(jpeg2, "JPEG");
    QCOMPARE(slide1.size(), QSize(3060, 2036));

    QVERIFY(service.put(QStringLiteral("whole_slides/S1"), jpeg1));
    QVERIFY(service.put(QStringLiteral("whole_slides/S2"), jpeg2));
    QVERIFY(service.put(QStringLiteral("whole_slides/S3"), jpeg2));
    QVERIFY(service.put(QStringLiteral("whole_slides/NOJPEG"), "not a JPEG image\n"));
    QVERIFY(service.put(QStringLiteral("fiducials/S1.scope40.new"), scopeCorners));
    QVERIFY(service.put(QStringLiteral("fiducials/S1"), plainCorners));
    QVERIFY(service.put(QStringLiteral("fiducials/S2"), plainCorners));
    QVERIFY(service.put(QStringLiteral("whole_slides/S4"), jpeg2));
    QVERIFY(service.put(QStringLiteral("fiducials/S4.scope40.new"), otherCorners));
    QVERIFY(service.put(QStringLiteral("whole_slides/S5"), jpeg2));
    QVERIFY(service.put(QStringLiteral("fiducials/S5"), otherCorners));
    // S3 and NOJPEG have no fiducials at all.
}

void TestVeloriaHRP::init()
{
    service.clearRules();
    service.clearLog();
}

std::unique_ptr<VeloriaHRP> TestVeloriaHRP::makePreview(bool withHost)
{
    auto hrp = std::make_unique<VeloriaHRP>(nullptr, "hiresPreview");
    hrp->resize(300, 210);
    hrp->show();
    if (withHost)
        hrp->setHost(service.url(QStringLiteral("/")));
    return hrp;
}

void TestVeloriaHRP::load(VeloriaHRP &hrp, const QString &slide, const QString &scope)
{
    hrp.scope = scope;
    hrp.slideChange(slide);
    QTRY_VERIFY(SlidePreviewTest::slideIsIdle(hrp));
}

void TestVeloriaHRP::startsOnTheSlideMiddleWithNothingShown()
{
    VeloriaHRP hrp(nullptr, "hiresPreview");
    QCOMPARE(hrp.objectName(), QStringLiteral("hiresPreview"));
    QCOMPARE(hrp.location.x, 378350.0f);
    QCOMPARE(hrp.location.y, 251625.0f);
    QCOMPARE(hrp.location.z, 0.0f);
    QCOMPARE(hrp.slide, QStringLiteral(""));
    QVERIFY(!hrp.slide.isNull());
    QVERIFY(hrp.scope.isNull());
    QCOMPARE(hrp.imageLoaded, 0);
    QCOMPARE(hrp.newFiducials, 0);
    QCOMPARE(hrp.dragging, 0);
    QVERIFY(hrp.image.isNull());

    hrp.resize(300, 210);
    hrp.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hrp));
    const QString wrong = onlyText(
        hrp.buffer(), hrp.font(), QStringLiteral("Null HiresPreview"), QPoint(150 - 40, 105));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(hrp.grab().toImage().convertToFormat(QImage::Format_RGB32), hrp.buffer());
}

void TestVeloriaHRP::slideAsksImageThenFiducialsInTurn_data()
{
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QString>("failing"); // a target the service fails, if any
    QTest::addColumn<bool>("cut"); // fail by cutting the body instead of a status
    QTest::addColumn<QString>("scopeFile");
    QTest::addColumn<bool>("plainAsked");
    QTest::addColumn<int>("newFiducials");
    QTest::addColumn<IntegerPair>("middle"); // where the slide's middle maps

    QTest::newRow("scope file found")
        << "S1"
        << "scope40" << QString() << false << "/fiducials/S1.scope40.new" << false << 1
        << IntegerPair(1500, 1050);
    QTest::newRow("scope file missing: plain file")
        << "S1"
        << "oil100" << QString() << false << "/fiducials/S1.oil100.new" << true << 0
        << IntegerPair(1600, 1150);
    QTest::newRow("scope file fails with a server error")
        << "S1"
        << "scope40"
        << "/fiducials/S1.scope40.new" << false << "/fiducials/S1.scope40.new" << true << 0
        << IntegerPair(1600, 1150);
    QTest::newRow("scope file cut short")
        << "S1"
        << "scope40"
        << "/fiducials/S1.scope40.new" << true << "/fiducials/S1.scope40.new" << true << 0
        << IntegerPair(1600, 1150);
    QTest::newRow("empty scope: two dots in a row")
        << "S1" << QString() << QString() << false << "/fiducials/S1..new" << true << 0
        << IntegerPair(1600, 1150);
    QTest::newRow("neither file: built-in mapping")
        << "S3"
        << "scope40" << QString() << false << "/fiducials/S3.scope40.new" << true << 0
        << IntegerPair(1530, 1018);
    QTest::newRow("plain file fails too: built-in mapping")
        << "S2"
        << "scope40"
        << "/fiducials/S2" << false << "/fiducials/S2.scope40.new" << true << 0
        << IntegerPair(1530, 1018);
}

void TestVeloriaHRP::slideAsksImageThenFiducialsInTurn()
{
    QFETCH(QString, slide);
    QFETCH(QString, scope);
    QFETCH(QString, failing);
    QFETCH(bool, cut);
    QFETCH(QString, scopeFile);
    QFETCH(bool, plainAsked);
    QFETCH(int, newFiducials);
    QFETCH(IntegerPair, middle);

    if (!failing.isEmpty()) {
        if (cut)
            service.cutAfter(failing, 5);
        else
            service.failWithStatus(failing, 500);
    }
    auto hrp = makePreview();
    int images = 0;
    connect(&hrp->jpeg, &MyWebJPEG::newImageAvailable, this, [&images] { ++images; });
    load(*hrp, slide, scope);

    const auto line = [](const QString &target) {
        return QStringLiteral("GET ") + target + QStringLiteral(" HTTP/1.1");
    };
    QStringList expected { line(QStringLiteral("/whole_slides/") + slide), line(scopeFile) };
    if (plainAsked)
        expected << line(QStringLiteral("/fiducials/") + slide);
    QStringList lines = service.requestLines();
    // The image and the scope file travel side by side; the plain file is
    // asked for only once the scope file has failed.
    if (plainAsked)
        QVERIFY(lines.indexOf(line(scopeFile)) < lines.indexOf(expected.last()));
    lines.sort();
    expected.sort();
    QCOMPARE(lines, expected);

    QCOMPARE(hrp->slide, slide);
    QCOMPARE(hrp->newFiducials, newFiducials);
    QCOMPARE(hrp->transform(slideMiddle), middle);
    QCOMPARE(images, 1);
    QCOMPARE(hrp->image.size(), QSize(3060, 2036));
}

void TestVeloriaHRP::mappingFollowsEachSlide()
{
    auto hrp = makePreview();
    load(*hrp, QStringLiteral("S2"), QStringLiteral("scope40"));
    QCOMPARE(hrp->newFiducials, 0);
    QCOMPARE(hrp->transform(slideMiddle), IntegerPair(1600, 1150));

    // A scope file after a slide that had only its plain file.
    load(*hrp, QStringLiteral("S1"), QStringLiteral("scope40"));
    QCOMPARE(hrp->newFiducials, 1);
    QCOMPARE(hrp->transform(slideMiddle), IntegerPair(1500, 1050));
    QCOMPARE(hrp->fiducials[3], IntegerPair(2900, 1900));

    // Until the next slide's replies are in, the view keeps what it had.
    const QImage shown = hrp->image;
    hrp->scope = QStringLiteral("scope40");
    hrp->slideChange(QStringLiteral("S2"));
    QCOMPARE(hrp->slide, QStringLiteral("S2"));
    QCOMPARE(hrp->transform(slideMiddle), IntegerPair(1500, 1050));
    QCOMPARE(hrp->image, shown);
    QTRY_VERIFY(SlidePreviewTest::slideIsIdle(*hrp));

    // A failed scope file after a slide that had one: its own plain file.
    QCOMPARE(hrp->newFiducials, 0);
    QCOMPARE(hrp->transform(slideMiddle), IntegerPair(1600, 1150));
    QCOMPARE(hrp->fiducials[0], IntegerPair(200, 300));

    // No file at all: back to the built-in mapping, the points kept.
    load(*hrp, QStringLiteral("S3"), QStringLiteral("scope40"));
    QCOMPARE(hrp->transform(slideMiddle), IntegerPair(1530, 1018));
    QCOMPARE(hrp->fiducials[0], IntegerPair(200, 300));
}

void TestVeloriaHRP::secondOfTwoQuickSlidesHolds_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("newFiducials");
    QTest::addColumn<IntegerPair>("middle"); // where the slide's middle maps
    QTest::addColumn<int>("image"); // which whole-slide image shows

    QTest::newRow("both have scope files") << "S1"
                                           << "S4" << 1 << IntegerPair(1600, 1000) << 2;
    QTest::newRow("the second has only its plain file")
        << "S1"
        << "S5" << 0 << IntegerPair(1600, 1000) << 2;
    QTest::newRow("the first has only its plain file") << "S2"
                                                       << "S4" << 1 << IntegerPair(1600, 1000) << 2;
    QTest::newRow("back to a slide with a scope file") << "S4"
                                                       << "S1" << 1 << IntegerPair(1500, 1050) << 1;
    QTest::newRow("the second has no file: built-in mapping")
        << "S1"
        << "S3" << 0 << IntegerPair(1530, 1018) << 2;
}

// Stepping through stacks of two slides faster than a round trip: both
// slide changes in one turn of the event loop, the first slide's transfers
// still running when the second's are asked for on the same channels.
void TestVeloriaHRP::secondOfTwoQuickSlidesHolds()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, newFiducials);
    QFETCH(IntegerPair, middle);
    QFETCH(int, image);

    auto hrp = makePreview();
    int images = 0;
    connect(&hrp->jpeg, &MyWebJPEG::newImageAvailable, this, [&images] { ++images; });
    hrp->scope = QStringLiteral("scope40");
    hrp->slideChange(first);
    hrp->slideChange(second);
    QTRY_VERIFY(SlidePreviewTest::slideIsIdle(*hrp));

    QCOMPARE(hrp->slide, second);
    QCOMPARE(hrp->newFiducials, newFiducials);
    QCOMPARE(hrp->transform(slideMiddle), middle);
    QCOMPARE(images, 1);
    QCOMPARE(hrp->image, image == 1 ? slide1 : slide2);
}

// The first slide's scope file fails and its plain file is on the way when
// the next slide is asked for: that plain file, when it comes, is not the
// mapping of the slide now shown.
void TestVeloriaHRP::plainFileOfTheSlideBeforeIsNotTaken()
{
    service.delay(QStringLiteral("/fiducials/S2"), 300);
    service.delay(QStringLiteral("/fiducials/S4.scope40.new"), 1500);
    auto hrp = makePreview();
    QList<IntegerPair> atPlainFileEnd;
    connect(&hrp->oldFidHttp, qOverload<>(&MyHTTP::done), this,
        [&] { atPlainFileEnd << hrp->transform(slideMiddle); });
    hrp->scope = QStringLiteral("scope40");
    hrp->slideChange(QStringLiteral("S2"));
    QTRY_VERIFY(service.requestTargets().contains(QStringLiteral("/fiducials/S2")));
    hrp->slideChange(QStringLiteral("S4"));
    QTRY_VERIFY(SlidePreviewTest::slideIsIdle(*hrp));

    // Whichever comes first, S2's square (its middle at (1600, 1150)) never holds.
    QCOMPARE(atPlainFileEnd.size(), 1);
    QVERIFY(atPlainFileEnd.first() != IntegerPair(1600, 1150));
    QCOMPARE(hrp->newFiducials, 1);
    QCOMPARE(hrp->transform(slideMiddle), IntegerPair(1600, 1000));
}

void TestVeloriaHRP::slideNameStaysOneSegment()
{
    // Names come from the server's replies and the stacks folder: a slash or
    // a question mark in one must not lead the request out of its folder.
    auto hrp = makePreview();
    load(*hrp, QStringLiteral("R 1/../x?f=ja"), QStringLiteral("a/b"));
    QStringList lines = service.requestLines();
    lines.sort();
    QCOMPARE(lines,
        QStringList({ QStringLiteral("GET /fiducials/R%201%2F..%2Fx%3Ff%3Dja HTTP/1.1"),
            QStringLiteral("GET /fiducials/R%201%2F..%2Fx%3Ff%3Dja.a%2Fb.new HTTP/1.1"),
            QStringLiteral("GET /whole_slides/R%201%2F..%2Fx%3Ff%3Dja HTTP/1.1") }));
    QCOMPARE(hrp->slide, QStringLiteral("R 1/../x?f=ja"));
}

void TestVeloriaHRP::latin1NamesGoOutByteForByte()
{
    auto hrp = makePreview();
    load(*hrp, QString::fromLatin1("\xe9\xff\x80"), QString::fromLatin1("sc\xf6pe"));
    QStringList lines = service.requestLines();
    lines.sort();
    QCOMPARE(lines,
        QStringList({ QStringLiteral("GET /fiducials/%E9%FF%80 HTTP/1.1"),
            QStringLiteral("GET /fiducials/%E9%FF%80.sc%F6pe.new HTTP/1.1"),
            QStringLiteral("GET /whole_slides/%E9%FF%80 HTTP/1.1") }));
}

void TestVeloriaHRP::dotNamesFetchOnlyTheScopeFile_data()
{
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QString>("scopeLine");

    QTest::newRow("one dot") << "."
                             << "GET /fiducials/..scope40.new HTTP/1.1";
    QTest::newRow("two dots") << ".."
                              << "GET /fiducials/...scope40.new HTTP/1.1";
}

void TestVeloriaHRP::dotNamesFetchOnlyTheScopeFile()
{
    // "." and ".." would resolve to the folder above: no slide image and no
    // plain fiducials file is asked for, and the built-in mapping holds.
    QFETCH(QString, slide);
    QFETCH(QString, scopeLine);

    auto hrp = makePreview();
    load(*hrp, QStringLiteral("S1"), QStringLiteral("scope40"));
    const QImage shown = hrp->image;
    service.clearLog();
    load(*hrp, slide, QStringLiteral("scope40"));

    QCOMPARE(service.requestLines(), QStringList { scopeLine });
    QCOMPARE(hrp->slide, slide);
    QCOMPARE(hrp->newFiducials, 0);
    QCOMPARE(hrp->transform(slideMiddle), IntegerPair(1530, 1018));
    QCOMPARE(hrp->image, shown);
}

void TestVeloriaHRP::consoleNotesOfTheFallback()
{
    auto hrp = makePreview();
    ConsoleCapture console;
    // S3 has neither file: both failures are noted, each note ending in a
    // line break of its own.
    load(*hrp, QStringLiteral("S3"), QStringLiteral("scope40"));
    QStringList notes;
    for (const QString &message : console.all()) {
        if (message.contains(QLatin1String("fiducials")))
            notes << message;
    }
    QCOMPARE(notes,
        QStringList({ "/fiducials/S3.scope40.new", "Failed to get new fiducials.\n",
            "/fiducials/S3", "Failed to get old fiducials.\n" }));
}

void TestVeloriaHRP::noHostFetchesNothing()
{
    auto hrp = makePreview(false);
    hrp->scope = QStringLiteral("scope40");
    hrp->slideChange(QStringLiteral("S1"));
    QCOMPARE(hrp->slide, QStringLiteral("S1"));
    QVERIFY(SlidePreviewTest::slideIsIdle(*hrp));

    // Once given a base, the next slide is fetched, and only that.
    hrp->setHost(service.url(QStringLiteral("/")));
    load(*hrp, QStringLiteral("S1"), QStringLiteral("scope40"));
    QCOMPARE(service.requestLines().size(), 2);
}

void TestVeloriaHRP::viewCentredOnLocation_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<IntegerPair>("centre");

    QTest::newRow("middle of the slide") << 378350.0f << 251625.0f << IntegerPair(1500, 1050);
    QTest::newRow("a stack left of the middle") << 100000.0f << 251625.0f << IntegerPair(470, 1050);
    QTest::newRow("origin corner: window on the band's corner")
        << 0.0f << 0.0f << IntegerPair(150, 200);
    QTest::newRow("off the slide: window on the band's far edge")
        << 900000.0f << 600000.0f << IntegerPair(2910, 1931);
}

void TestVeloriaHRP::viewCentredOnLocation()
{
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(IntegerPair, centre);

    auto hrp = makePreview();
    load(*hrp, QStringLiteral("S1"), QStringLiteral("scope40"));
    hrp->imageLoaded = 1;
    hrp->setLocation(stage(x, y));
    QCOMPARE(hrp->transform(hrp->location), centre);
    const QString wrong = viewDiffers(hrp->buffer(), slide1, centre);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // What is on the screen is the picture.
    QCOMPARE(hrp->grab().toImage().convertToFormat(QImage::Format_RGB32), hrp->buffer());
}

void TestVeloriaHRP::dragMovesTheCentreTwiceAsFar()
{
    auto hrp = makePreview();
    load(*hrp, QStringLiteral("S1"), QStringLiteral("scope40"));
    hrp->imageLoaded = 1;
    hrp->setLocation(slideMiddle);

    QTest::mousePress(hrp.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(hrp->pressPos, IntegerPair(100, 100));
    QCOMPARE(hrp->pressCentre, IntegerPair(1500, 1050));
    QCOMPARE(hrp->dragging, 0);

    QTest::mouseMove(hrp.get(), QPoint(110, 95));
    QCOMPARE(hrp->dragging, 1);
    QCOMPARE(hrp->transform(hrp->location), IntegerPair(1520, 1040));
    // 1420 by 840 image pixels from the origin under 2800 by 1700 pixels for
    // the 75.67 by 50.325 millimetre slide.
    QVERIFY(std::abs(hrp->location.x - 1420.0f / 2800 * 756700) < 1);
    QVERIFY(std::abs(hrp->location.y - 840.0f / 1700 * 503250) < 1);
    QString wrong = viewDiffers(hrp->buffer(), slide1, IntegerPair(1520, 1040));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // Each move counts from the press, not from the move before.
    QTest::mouseMove(hrp.get(), QPoint(90, 130));
    QCOMPARE(hrp->transform(hrp->location), IntegerPair(1480, 1110));

    const QImage before = hrp->buffer();
    QTest::mouseRelease(hrp.get(), Qt::LeftButton, {}, QPoint(90, 130));
    QCOMPARE(hrp->dragging, 0);
    QCOMPARE(hrp->buffer(), before);

    // Without a button held a move is no drag.
    const CoordinateTriple resting = hrp->location;
    QTest::mouseMove(hrp.get(), QPoint(10, 10));
    QCOMPARE(hrp->location.x, resting.x);
    QCOMPARE(hrp->location.y, resting.y);
    QCOMPARE(hrp->dragging, 0);

    // Any button drags.
    QTest::mousePress(hrp.get(), Qt::RightButton, {}, QPoint(50, 50));
    const IntegerPair pressed = hrp->pressCentre;
    QTest::mouseMove(hrp.get(), QPoint(40, 50));
    QCOMPARE(hrp->transform(hrp->location), IntegerPair(pressed.first - 20, pressed.second));
    QTest::mouseRelease(hrp.get(), Qt::RightButton, {}, QPoint(40, 50));
}

void TestVeloriaHRP::dragBeyondTheBandKeepsTheWindowOnTheEdge()
{
    auto hrp = makePreview();
    load(*hrp, QStringLiteral("S1"), QStringLiteral("scope40"));
    hrp->imageLoaded = 1;
    hrp->setLocation(slideMiddle);

    QTest::mousePress(hrp.get(), Qt::LeftButton, {}, QPoint(250, 105));
    QTest::mouseMove(hrp.get(), QPoint(-550, 105));
    // The centre went to x 1500 - 1600, 200 pixels left of the origin.
    QVERIFY(std::abs(hrp->location.x - (-200.0f / 2800 * 756700)) < 1);
    QCOMPARE(hrp->transform(hrp->location), IntegerPair(150, 1050));
    const QString wrong = viewDiffers(hrp->buffer(), slide1, IntegerPair(150, 1050));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // Further out the window stays, the location goes on.
    QTest::mouseMove(hrp.get(), QPoint(-1050, 105));
    QVERIFY(std::abs(hrp->location.x - (-1200.0f / 2800 * 756700)) < 1);
    QCOMPARE(hrp->transform(hrp->location), IntegerPair(150, 1050));
    QTest::mouseRelease(hrp.get(), Qt::LeftButton, {}, QPoint(-1050, 105));
}

void TestVeloriaHRP::imageOffShowsNullStateWhateverItHolds()
{
    auto hrp = makePreview();
    load(*hrp, QStringLiteral("S1"), QStringLiteral("scope40"));
    hrp->imageLoaded = 1;
    hrp->doPaint();
    QVERIFY(viewDiffers(hrp->buffer(), slide1, IntegerPair(1500, 1050)).isEmpty());

    hrp->imageLoaded = 0;
    hrp->doPaint();
    QVERIFY(!hrp->image.isNull());
    const QString wrong = onlyText(
        hrp->buffer(), hrp->font(), QStringLiteral("Null HiresPreview"), QPoint(150 - 40, 105));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestVeloriaHRP::flagShowsAtTheNextPaint()
{
    auto hrp = makePreview();
    load(*hrp, QStringLiteral("S1"), QStringLiteral("scope40"));
    hrp->doPaint();
    const QImage nothingShown = hrp->buffer();

    // The main window sets the flag and leaves the repaint to whoever comes next.
    hrp->imageLoaded = 1;
    QCOMPARE(hrp->buffer(), nothingShown);
    hrp->repaint();
    const QString wrong = viewDiffers(hrp->buffer(), slide1, IntegerPair(1500, 1050));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestVeloriaHRP::smallImageLeavesTheBandGray()
{
    // The window is placed on the 3060 by 2036 band whatever the image's
    // size: a small image lies wholly outside the window on the middle.
    auto hrp = makePreview();
    QImage small = makeWholeSlideImage(1).copy(0, 0, 600, 400);
    emit hrp->jpeg.newImageAvailable(small);
    hrp->imageLoaded = 1;
    hrp->setLocation(slideMiddle);
    QString wrong = viewDiffers(hrp->buffer(), QImage(), IntegerPair(1530, 1018));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // Near the origin the part it covers shows.
    hrp->setLocation(stage(0, 0));
    wrong = viewDiffers(hrp->buffer(), small, IntegerPair(150, 105));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestVeloriaHRP::failedImageKeepsTheOldPicture_data()
{
    QTest::addColumn<QString>("slide");
    QTest::addColumn<int>("failure"); // 0 none, 1 status, 2 cut body

    QTest::newRow("not found") << "S2" << 1;
    QTest::newRow("body cut short") << "S2" << 2;
    QTest::newRow("reply is no JPEG") << "NOJPEG" << 0;
}

void TestVeloriaHRP::failedImageKeepsTheOldPicture()
{
    QFETCH(QString, slide);
    QFETCH(int, failure);

    auto hrp = makePreview();
    load(*hrp, QStringLiteral("S1"), QStringLiteral("scope40"));
    hrp->imageLoaded = 1;
    hrp->setLocation(slideMiddle);
    QVERIFY(viewDiffers(hrp->buffer(), slide1, IntegerPair(1500, 1050)).isEmpty());

    const QString target = QStringLiteral("/whole_slides/") + slide;
    if (failure == 1)
        service.failWithStatus(target, 404);
    else if (failure == 2)
        service.cutAfter(target, 1000);
    load(*hrp, slide, QStringLiteral("scope40"));
    QVERIFY(service.requestTargets().contains(target));

    QCOMPARE(hrp->image, slide1);
    hrp->doPaint();
    const QString wrong = viewDiffers(hrp->buffer(), slide1, hrp->transform(slideMiddle));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

QTEST_MAIN(TestVeloriaHRP)
#include "tst_veloriahrp.moc"
