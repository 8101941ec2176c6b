// The low-resolution slide preview: its stage-to-pixel mapping, the picture
// it draws, and its small slide images fetched from the stand-in service.

#include "myhttp.h"
#include "previewgeometry.h"
#include "slidefilepath.h"
#include "stackfilewriter.h"
#include "standinservice.h"
#include "veloriapreview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <limits>

// Declaring both types as metatypes lets them serve as QTest data columns and QFETCH targets in
// the data-driven tests below.
Q_DECLARE_METATYPE(CoordinateTriple)
Q_DECLARE_METATYPE(IntegerPair)

namespace {

// The plain ground the preview paints when no slide image is shown; it is compared with near()
// because it is read back from the painted buffer.
const QRgb gray = qRgb(160, 160, 164);
// The marker colour; pixelsOf() looks for it exactly, so any red pixel in a buffer counts as
// marker.
const QRgb red = qRgb(255, 0, 0);

// Four colours, one to a quarter, none of them red or gray.
const QRgb quarterColours[4]
    = { qRgb(0, 0, 200), qRgb(0, 180, 0), qRgb(230, 230, 0), qRgb(0, 200, 200) };

// Fills a width-by-height RGB32 image with quarterColours in reading order: top left, top right,
// bottom left, bottom right. The right and bottom quarters take width - width / 2 and height -
// height / 2, so odd sizes leave no unpainted strip; for example, width 101 gives a left quarter
// of 50 columns and a right quarter of 51.
QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, QColor(quarterColours[0]));
    p.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(quarterColours[1]));
    p.fillRect(0, height / 2, width / 2, height - height / 2, QColor(quarterColours[2]));
    p.fillRect(
        width / 2, height / 2, width - width / 2, height - height / 2, QColor(quarterColours[3]));
    return image;
}

// JPEG keeps flat colours to within a few levels.
bool near(QRgb a, QRgb b)
{
    // Each of the three channels may differ by up to 12 levels; alpha is not compared.
    return qAbs(qRed(a) - qRed(b)) <= 12 && qAbs(qGreen(a) - qGreen(b)) <= 12
        && qAbs(qBlue(a) - qBlue(b)) <= 12;
}

// Collects the pixels that equal colour exactly, scanning row by row and left to right within a
// row; callers compare the result with outline(), which yields points in that same order.
QList<QPoint> pixelsOf(const QImage &image, QRgb colour)
{
    QList<QPoint> found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour)
                found.append(QPoint(x, y));
        }
    }
    return found;
}

// The outline of the rectangle from (left, top) to (right, bottom), both included.
QList<QPoint> outline(int left, int top, int right, int bottom)
{
    // Walks the closed rectangle in the same row-major order as pixelsOf() and keeps only border
    // points, so each corner appears once; for (32, 78, 46, 87) this gives 2 rows of 15 plus 8
    // rows of 2, or 46 points.
    QList<QPoint> points;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (x == left || x == right || y == top || y == bottom)
                points.append(QPoint(x, y));
        }
    }
    return points;
}

CoordinateTriple stage(float x, float y)
{
    CoordinateTriple t;
    t.x = x;
    t.y = y;
    return t;
}

// A parent that counts the mouse events reaching it.
class Parent : public QWidget {
public:
    // Increased by press and move handlers only; releases are not counted.
    int mouseEvents = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++mouseEvents; }
    void mouseMoveEvent(QMouseEvent *) override { ++mouseEvents; }
};

} // namespace

class TestVeloriaPreview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructedAtTheSlideCentre();
    void stageToPixel_data();
    void stageToPixel();
    void pixelToStage_data();
    void pixelToStage();
    void widgetMapsByItsOwnSize();
    void slidePath_data();
    void slidePath();

    void flagsSwitchImageAndMarker_data();
    void flagsSwitchImageAndMarker();
    void markerAtSlideEdges_data();
    void markerAtSlideEdges();
    void settingFlagsAloneDoesNotRepaint();
    void screenShowsTheBuffer();
    void imageOfAnySizeFillsThePreview_data();
    void imageOfAnySizeFillsThePreview();
    void nullTextInTheWidgetsTextColour();

    void slideChangeFetchesSmallImage_data();
    void slideChangeFetchesSmallImage();
    void sameSlideIsFetchedAgain();
    void failedFetchKeepsOldPicture_data();
    void failedFetchKeepsOldPicture();
    void noHostRecordsSlideOnly();
    void mouseIsTakenAndIgnored();

private:
    // Asks for \a slide and waits until the fetch has ended.
    bool askFor(const QString &slide);
    // The preview with the image of slide "blue" loaded and both flags on.
    bool showBlue();

    // Shared by every test: initTestCase() stores the images once, and init() clears its rules and
    // request log before each test.
    StandinService service;
    Parent *window = nullptr;
    VeloriaPreview *preview = nullptr;
};

// Runs once before all tests; the stored names are the slide names the tests ask for under
// small_slides.
void TestVeloriaPreview::initTestCase()
{
    QVERIFY(service.isRunning());
    QImage blue(300, 210, QImage::Format_RGB32);
    blue.fill(quarterColours[0]);
    // Uniformly blue and exactly the preview's 300 by 210, so any pixel of the drawn picture
    // should be near quarterColours[0].
    QVERIFY(service.put(QStringLiteral("small_slides/blue"), encodeJpeg(blue, 95)));
    QVERIFY(service.put(QStringLiteral("small_slides/large"), encodeJpeg(quarters(600, 420), 95)));
    QVERIFY(service.put(QStringLiteral("small_slides/small"), encodeJpeg(quarters(100, 70), 95)));
    // Stored under a name with a space and a plus, so the fetch only succeeds if those characters
    // survive encoding in the request and decoding at the service.
    QVERIFY(service.put(QStringLiteral("small_slides/R 12+3"), encodeJpeg(blue, 95)));
    // Stored bytes that are not a JPEG, used to check that an undecodable reply leaves the old
    // picture.
    QVERIFY(service.put(QStringLiteral("small_slides/text"), "no picture\n"));
}

// QTest calls this before each test slot, so every test starts with a new window and preview and
// an empty request log.
void TestVeloriaPreview::init()
{
    service.clearRules();
    service.clearLog();
    // Placed as the main window's form places it.
    window = new Parent;
    window->resize(753, 701);
    // The preview is a child of window, so deleting window in cleanup() also deletes the preview.
    preview = new VeloriaPreview(window, "preview");
    preview->setGeometry(440, 10, 300, 210);
    // Without this host the preview records slides without fetching, as noHostRecordsSlideOnly()
    // shows.
    preview->setHost(service.url(QStringLiteral("/")));
}

void TestVeloriaPreview::cleanup()
{
    // Deleting the parent takes the preview with it, so the preview pointer is only cleared, not
    // deleted.
    delete window;
    window = nullptr;
    preview = nullptr;
}

bool TestVeloriaPreview::askFor(const QString &slide)
{
    // The spy is attached before slideChange() so that a done signal emitted during the call is
    // still counted.
    QSignalSpy done(preview->jpeg.http, qOverload<>(&MyHTTP::done));
    preview->slideChange(slide);
    // wait() only reports a signal that arrives while it waits; the count check also accepts one
    // already emitted inside slideChange(), which would otherwise count as a ten-second timeout.
    return done.wait(10000) || done.count() > 0;
}

bool TestVeloriaPreview::showBlue()
{
    // Fails if the fetch never ends or the reply could not be decoded into an image.
    if (!askFor(QStringLiteral("blue")) || preview->image.isNull())
        return false;
    preview->imageLoaded = 1;
    preview->markerVisible = 1;
    // Setting the flags does not repaint by itself, so doPaint() is needed for the buffer to show
    // the image.
    preview->doPaint();
    return true;
}

void TestVeloriaPreview::constructedAtTheSlideCentre()
{
    VeloriaPreview fresh(window, "preview");
    QCOMPARE(fresh.objectName(), QStringLiteral("preview"));
    QCOMPARE(fresh.slide, QStringLiteral(""));
    QCOMPARE(fresh.imageLoaded, 0);
    QCOMPARE(fresh.markerVisible, 0);
    QVERIFY(fresh.image.isNull());
    // The default destination is half of the slide extent 756700 by 503250 used by the mapping
    // tests.
    QCOMPARE(fresh.destination.x, 378350.0f);
    QCOMPARE(fresh.destination.y, 251625.0f);
    QCOMPARE(fresh.destination.z, 0.0f);
}

void TestVeloriaPreview::stageToPixel_data()
{
    QTest::addColumn<CoordinateTriple>("position");
    QTest::addColumn<IntegerPair>("pixel");

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("slide origin") << stage(0, 0) << IntegerPair(0, 0);
    QTest::newRow("slide centre") << stage(378350, 251625) << IntegerPair(150, 105);
    // Mapping truncates: 100000 * 300 / 756700 is about 39.6, giving 39, and 200000 * 210 / 503250
    // is about 83.5, giving 83.
    QTest::newRow("inside the slide") << stage(100000, 200000) << IntegerPair(39, 83);
    // The far corner maps to exactly the width and height, one past the last pixel index.
    QTest::newRow("far corner lies just outside") << stage(756700, 503250) << IntegerPair(300, 210);
    // Truncation is toward zero rather than down: -5000 * 300 / 756700 is about -1.98, giving -1,
    // and -5000 * 210 / 503250 is about -2.09, giving -2.
    QTest::newRow("negative maps toward zero") << stage(-5000, -5000) << IntegerPair(-1, -2);
    // Results too large for the pixel range are held at plus or minus 1 << 24 instead of
    // overflowing.
    QTest::newRow("beyond int stays far off")
        << stage(1e30f, -1e30f) << IntegerPair(1 << 24, -(1 << 24));
    QTest::newRow("infinite stays far off") << stage(inf, -inf) << IntegerPair(1 << 24, -(1 << 24));
    // A NaN coordinate maps to -(1 << 24) on both axes.
    QTest::newRow("no number lies far off")
        << stage(nan, nan) << IntegerPair(-(1 << 24), -(1 << 24));
}

void TestVeloriaPreview::stageToPixel()
{
    QFETCH(CoordinateTriple, position);
    QFETCH(IntegerPair, pixel);

    // Uses the same 300 by 210 size as the placed preview.
    const IntegerPair mapped = PreviewGeometry::stageToPixel(position, 300, 210);
    QCOMPARE(mapped.first, pixel.first);
    QCOMPARE(mapped.second, pixel.second);
}

void TestVeloriaPreview::pixelToStage_data()
{
    QTest::addColumn<IntegerPair>("pixel");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<IntegerPair>("back");

    QTest::newRow("centre of 300 by 210") << IntegerPair(150, 105) << QSize(300, 210) << 378350.0f
                                          << 251625.0f << IntegerPair(150, 105);
    // The stage y returned, 500853.5, maps back just under 209 and is truncated to 208, while x
    // still comes back as 299.
    QTest::newRow("last pixel comes back one row short") << IntegerPair(299,
        209) << QSize(300, 210) << 754177.0f << 500853.5f << IntegerPair(299, 208);
    QTest::newRow("centre of the unplaced widget")
        << IntegerPair(50, 15) << QSize(100, 30) << 378350.0f << 251625.0f << IntegerPair(50, 15);
    // A zero width or height gives stage (0, 0), and mapping that back also gives pixel (0, 0).
    QTest::newRow("no width or height maps to 0")
        << IntegerPair(5, 5) << QSize(0, 0) << 0.0f << 0.0f << IntegerPair(0, 0);
}

void TestVeloriaPreview::pixelToStage()
{
    QFETCH(IntegerPair, pixel);
    QFETCH(QSize, size);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(IntegerPair, back);

    const CoordinateTriple t = PreviewGeometry::pixelToStage(pixel, size.width(), size.height());
    QCOMPARE(t.x, x);
    QCOMPARE(t.y, y);
    QCOMPARE(t.z, 0.0f);
    // Maps the result back, to test that pixelToStage() and stageToPixel() invert each other up to
    // truncation.
    const IntegerPair again = PreviewGeometry::stageToPixel(t, size.width(), size.height());
    QCOMPARE(again.first, back.first);
    QCOMPARE(again.second, back.second);
}

void TestVeloriaPreview::widgetMapsByItsOwnSize()
{
    const CoordinateTriple t = stage(378350, 251625);
    // transform() uses the widget's current size, here the 300 by 210 set in init().
    QCOMPARE(preview->transform(t), IntegerPair(150, 105));
    preview->resize(150, 420);
    // After the resize to 150 by 420, the same centre maps to half of each new dimension.
    QCOMPARE(preview->transform(t), IntegerPair(75, 210));
    const CoordinateTriple back = preview->inverseTransform(IntegerPair(75, 210));
    QCOMPARE(back.x, 378350.0f);
    QCOMPARE(back.y, 251625.0f);
}

void TestVeloriaPreview::slidePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    // Letters, digits and the marks - . _ ~ pass through unencoded.
    QTest::newRow("ordinary name unchanged") << "RXT-0412_b.2~x"
                                             << "/small_slides/RXT-0412_b.2~x";
    QTest::newRow("empty name gives the folder") << ""
                                                 << "/small_slides/";
    // Slashes are percent-encoded, so the name stays a single segment inside small_slides.
    QTest::newRow("slash stays in the segment") << "../cgi-bin/x"
                                                << "/small_slides/..%2Fcgi-bin%2Fx";
    QTest::newRow("query and fragment marks encoded") << "a?f=1#b"
                                                      << "/small_slides/a%3Ff%3D1%23b";
    QTest::newRow("space, plus and percent encoded") << "R 1+2%"
                                                     << "/small_slides/R%201%2B2%25";
    // U+00B5 becomes the single byte %B5, not the two UTF-8 bytes.
    QTest::newRow("Latin-1, one byte a character") << QString::fromUtf8("µ") << "/small_slides/%B5";
    QTest::newRow("bytes from 0x80 up as themselves")
        << QString::fromLatin1("\xe9\xff\x80") << "/small_slides/%E9%FF%80";
    // Both dot names give an empty path, and no request is sent for them, as
    // failedFetchKeepsOldPicture() shows for "..".
    QTest::newRow("dot alone fetches nothing") << "."
                                               << "";
    QTest::newRow("two dots fetch nothing") << ".."
                                            << "";
}

void TestVeloriaPreview::slidePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);

    QCOMPARE(slideFilePath(QStringLiteral("small_slides"), name), path);
}

void TestVeloriaPreview::flagsSwitchImageAndMarker_data()
{
    QTest::addColumn<int>("imageLoaded");
    QTest::addColumn<int>("markerVisible");

    QTest::newRow("neither") << 0 << 0;
    QTest::newRow("marker alone is not drawn") << 0 << 1;
    QTest::newRow("image without marker") << 1 << 0;
    QTest::newRow("image and marker") << 1 << 1;
    // The flags act as booleans, so 7 and -1 behave like 1.
    QTest::newRow("any non-zero flag counts") << 7 << -1;
}

void TestVeloriaPreview::flagsSwitchImageAndMarker()
{
    QFETCH(int, imageLoaded);
    QFETCH(int, markerVisible);

    QVERIFY(askFor(QStringLiteral("blue")));
    preview->imageLoaded = imageLoaded;
    preview->markerVisible = markerVisible;
    // Unlike plain flag assignments, setDestination() repaints, so the flags set just above take
    // effect in this buffer.
    preview->setDestination(stage(100000, 200000));
    const QImage shown = preview->buffer();
    QCOMPARE(shown.size(), QSize(300, 210));

    // The corners: the slide image, or the plain gray ground.
    for (const QPoint &corner : { QPoint(0, 0), QPoint(299, 0), QPoint(0, 209), QPoint(299, 209) })
        QVERIFY2(near(shown.pixel(corner), imageLoaded ? quarterColours[0] : gray),
            qPrintable(QString::number(shown.pixel(corner), 16)));

    // "Null Preview" in black, starting 30 left of the centre, on the gray only.
    int textPixels = 0;
    // This box covers the text drawn on the gray ground around the preview's centre (150, 105).
    for (int y = 90; y <= 108; ++y) {
        for (int x = 115; x <= 200; ++x)
            textPixels += shown.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    }
    // The loaded image covers the ground completely, so no black text pixel remains when
    // imageLoaded is set.
    QCOMPARE(textPixels > 0, imageLoaded == 0);
    // Column 110 lies left of where the text starts, so it must not be black.
    QVERIFY(shown.pixel(110, 100) != qRgb(0, 0, 0));

    // The marker of (39, 83) spans columns 32 to 46 and rows 78 to 87.
    const QList<QPoint> marker = pixelsOf(shown, red);
    // The marker is drawn only over a loaded image: a 15 by 10 outline placed 7 left of and 5
    // above the mapped pixel, so (39, 83) gives columns 32 to 46 and rows 78 to 87.
    QCOMPARE(marker, imageLoaded && markerVisible ? outline(32, 78, 46, 87) : QList<QPoint>());
}

void TestVeloriaPreview::markerAtSlideEdges_data()
{
    QTest::addColumn<CoordinateTriple>("position");
    QTest::addColumn<QRect>("visible");

    // The centre (150, 105) gives a rectangle starting at 150 - 7 and 105 - 5.
    QTest::newRow("slide centre") << stage(378350, 251625) << QRect(143, 100, 15, 10);
    QTest::newRow("slide origin, clipped") << stage(0, 0) << QRect(-7, -5, 15, 10);
    QTest::newRow("far corner, clipped") << stage(756700, 503250) << QRect(293, 205, 15, 10);
    QTest::newRow("top right corner") << stage(756700, 0) << QRect(293, -5, 15, 10);
    // x maps to about 792, far right of the 300-wide buffer, so no marker pixel is visible; an
    // invalid QRect stands for no visible marker.
    QTest::newRow("outside the slide") << stage(2000000, -300000) << QRect();
    QTest::newRow("no number") << stage(std::numeric_limits<float>::quiet_NaN(), 0) << QRect();
}

void TestVeloriaPreview::markerAtSlideEdges()
{
    QFETCH(CoordinateTriple, position);
    QFETCH(QRect, visible);

    QVERIFY(showBlue());
    preview->setDestination(position);
    QList<QPoint> expected;
    // With an invalid rectangle the expected list stays empty, so the buffer must contain no red
    // at all.
    if (visible.isValid()) {
        for (const QPoint &p :
            outline(visible.left(), visible.top(), visible.right(), visible.bottom())) {
            // Only the outline points inside the 300 by 210 buffer are expected, which tests that
            // a marker near an edge is clipped rather than moved inward.
            if (preview->buffer().rect().contains(p))
                expected.append(p);
        }
    }
    QCOMPARE(pixelsOf(preview->buffer(), red), expected);
}

void TestVeloriaPreview::settingFlagsAloneDoesNotRepaint()
{
    QVERIFY(askFor(QStringLiteral("blue")));
    // After a fetch the image is held but imageLoaded is still 0, so the ground stays gray.
    QVERIFY(near(preview->buffer().pixel(0, 0), gray));
    preview->imageLoaded = 1;
    QVERIFY(near(preview->buffer().pixel(0, 0), gray));
    preview->doPaint();
    QVERIFY(near(preview->buffer().pixel(0, 0), quarterColours[0]));

    // The image is kept while the flag is off and comes back with it.
    preview->imageLoaded = 0;
    // Clearing the flag and repainting hides the image without discarding it.
    preview->doPaint();
    QVERIFY(near(preview->buffer().pixel(0, 0), gray));
    preview->imageLoaded = 1;
    preview->doPaint();
    QVERIFY(near(preview->buffer().pixel(0, 0), quarterColours[0]));
}

void TestVeloriaPreview::screenShowsTheBuffer()
{
    QVERIFY(showBlue());
    preview->setDestination(stage(100000, 200000));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The grab is converted so it can be compared pixel for pixel with the buffer.
    const QImage grabbed = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(grabbed, preview->buffer());
    // The on-screen marker sits at the same outline as in the buffer, so painting copies the
    // buffer without offset.
    QCOMPARE(pixelsOf(grabbed, red), outline(32, 78, 46, 87));
}

void TestVeloriaPreview::imageOfAnySizeFillsThePreview_data()
{
    QTest::addColumn<QString>("slide");

    QTest::newRow("600 by 420") << "large";
    QTest::newRow("100 by 70") << "small";
}

void TestVeloriaPreview::imageOfAnySizeFillsThePreview()
{
    QFETCH(QString, slide);

    QVERIFY(askFor(slide));
    preview->imageLoaded = 1;
    preview->doPaint();
    const QImage &shown = preview->buffer();
    // The middle of each quarter of a 300 by 210 preview: 300 / 4 = 75, 210 / 4 truncated to 52,
    // and three quarters of each, 225 and 157.
    const QPoint centres[4]
        = { QPoint(75, 52), QPoint(225, 52), QPoint(75, 157), QPoint(225, 157) };
    for (int k = 0; k < 4; ++k)
        QVERIFY2(near(shown.pixel(centres[k]), quarterColours[k]), qPrintable(QString::number(k)));
    // The corners must carry the quarter colours as well, so the image is stretched across the
    // whole preview whether it is larger or smaller.
    const QPoint corners[4] = { QPoint(0, 0), QPoint(299, 0), QPoint(0, 209), QPoint(299, 209) };
    for (int k = 0; k < 4; ++k)
        QVERIFY2(near(shown.pixel(corners[k]), quarterColours[k]), qPrintable(QString::number(k)));
}

void TestVeloriaPreview::nullTextInTheWidgetsTextColour()
{
    // A desktop whose text colour is white (a dark theme) shows "Null
    // Preview" in white, as a painter on the widget starts with that pen.
    QPalette light = preview->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    preview->setPalette(light);
    preview->doPaint();
    const QImage &shown = preview->buffer();
    int white = 0;
    int black = 0;
    // This is the same text box as in flagsSwitchImageAndMarker(); no black pixel there means the
    // text colour comes from the palette.
    for (int y = 90; y <= 108; ++y) {
        for (int x = 115; x <= 200; ++x) {
            white += shown.pixel(x, y) == qRgb(255, 255, 255) ? 1 : 0;
            black += shown.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
        }
    }
    QVERIFY(white > 0);
    QCOMPARE(black, 0);
}

void TestVeloriaPreview::slideChangeFetchesSmallImage_data()
{
    QTest::addColumn<QString>("slide");
    QTest::addColumn<QString>("requestLine");
    QTest::addColumn<bool>("arrives");

    QTest::newRow("plain name") << "blue"
                                << "GET /small_slides/blue HTTP/1.1" << true;
    QTest::newRow("name with space and plus") << "R 12+3"
                                              << "GET /small_slides/R%2012%2B3 HTTP/1.1" << true;
    QTest::newRow("empty name asks for the folder") << ""
                                                    << "GET /small_slides/ HTTP/1.1" << false;
    // Slide names are Latin-1: the server knows them by these bytes, not by UTF-8.
    QTest::newRow("Latin-1 name byte for byte")
        << QString::fromLatin1("\xe9\xff\x80") << "GET /small_slides/%E9%FF%80 HTTP/1.1" << false;
    QTest::newRow("name leading elsewhere stays in the folder")
        << "../cgi-bin/vorsk?f=zelvaversion"
        << "GET /small_slides/..%2Fcgi-bin%2Fvorsk%3Ff%3Dzelvaversion HTTP/1.1" << false;
}

void TestVeloriaPreview::slideChangeFetchesSmallImage()
{
    QFETCH(QString, slide);
    QFETCH(QString, requestLine);
    QFETCH(bool, arrives);

    // No host call is awaited before the checks below, so they see the state immediately after
    // slideChange() returns.
    QString s = slide;
    preview->slideChange(s);
    // Recorded at once, before any image arrives.
    QCOMPARE(preview->slide, slide);
    // The preview was created new in init(), and the reply has not yet been handled.
    QVERIFY(preview->image.isNull());
    // This spy is attached after slideChange() returns, so these rows rely on the fetch ending
    // later, from the event loop.
    QSignalSpy done(preview->jpeg.http, qOverload<>(&MyHTTP::done));
    QVERIFY(done.wait(10000));
    // Exactly one request is logged for each name, including the empty one, which asks for the
    // folder itself.
    QCOMPARE(service.requestLines(), QStringList { requestLine });
    // Only names stored in initTestCase() yield an image; the folder and the unstored Latin-1 name
    // do not.
    QCOMPARE(!preview->image.isNull(), arrives);
}

void TestVeloriaPreview::sameSlideIsFetchedAgain()
{
    // No cache by slide name: asking for the same slide twice sends two requests.
    QVERIFY(askFor(QStringLiteral("blue")));
    QVERIFY(askFor(QStringLiteral("blue")));
    QCOMPARE(service.requestLines(),
        QStringList({ "GET /small_slides/blue HTTP/1.1", "GET /small_slides/blue HTTP/1.1" }));
}

void TestVeloriaPreview::failedFetchKeepsOldPicture_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("slide");

    QTest::newRow("error status") << "status"
                                  << "large";
    QTest::newRow("body cut short") << "cut"
                                    << "large";
    // An empty rule means the service answers normally, and the failure comes from the reply's
    // content or a missing name.
    QTest::newRow("bytes that are no JPEG") << ""
                                            << "text";
    QTest::newRow("missing image") << ""
                                   << "absent";
    QTest::newRow("name that cannot be a file") << ""
                                                << "..";
}

void TestVeloriaPreview::failedFetchKeepsOldPicture()
{
    QFETCH(QString, rule);
    QFETCH(QString, slide);

    // Sets up a known picture with the marker at (39, 83) so that any change to the buffer shows.
    QVERIFY(showBlue());
    preview->setDestination(stage(100000, 200000));
    const QImage before = preview->buffer();
    // The rules match every path under small_slides, so the next request fails with status 500 or
    // has its body cut.
    if (rule == QLatin1String("status"))
        service.failWithStatus(QStringLiteral("/small_slides/*"), 500);
    else if (rule == QLatin1String("cut"))
        service.cutAfter(QStringLiteral("/small_slides/*"), 200);

    QString s = slide;
    // ".." maps to no path and sends no request, so no done signal can be awaited.
    if (slide == QLatin1String(".."))
        preview->slideChange(s);
    else
        QVERIFY(askFor(slide));
    QCOMPARE(preview->slide, slide);
    // One request comes from showBlue(); a second is logged only for names that map to a path.
    QCOMPARE(service.requestLines().size(), slide == QLatin1String("..") ? 1 : 2);
    // A failed fetch leaves both the painted buffer and the held image untouched.
    QCOMPARE(preview->buffer(), before);
    QVERIFY(near(preview->image.pixel(0, 0), quarterColours[0]));
    // The failure opens no dialog: no modal widget exists and the window is still the only
    // top-level widget.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(QApplication::topLevelWidgets(), QWidgetList { window });
}

void TestVeloriaPreview::noHostRecordsSlideOnly()
{
    VeloriaPreview fresh(window, "preview");
    QString s = QStringLiteral("blue");
    fresh.slideChange(s);
    QCOMPARE(fresh.slide, s);
    // The preview has no host set, so slideChange() records the name but starts no request and
    // creates no reply.
    QCOMPARE(fresh.jpeg.http->busy(), 0);
    QVERIFY(!fresh.jpeg.http->reply);
}

void TestVeloriaPreview::mouseIsTakenAndIgnored()
{
    QVERIFY(showBlue());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QImage before = preview->buffer();
    // The press at (40, 80) falls inside the preview, near the marker.
    QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, QPoint(40, 80));
    QTest::mouseMove(preview, QPoint(100, 100));
    QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // No press or move reached the parent, so the preview accepts these events instead of passing
    // them up.
    QCOMPARE(window->mouseEvents, 0);
    // The mouse does not move the marker or change the picture.
    QCOMPARE(preview->buffer(), before);

    // The window itself does hear presses outside the preview.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Clicking the window outside the preview's 440 to 739 column range reaches the parent, which
    // shows the counter works.
    QCOMPARE(window->mouseEvents, 1);
}

// Creates the application object and runs each private slot as a test, with init() and cleanup()
// around each one.
QTEST_MAIN(TestVeloriaPreview)
#include "tst_veloriapreview.moc"
