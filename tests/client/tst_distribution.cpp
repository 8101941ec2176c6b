// "Show Stack Location": the main window's check box asks the whole-slide
// preview for the stack position list and the bad stack list of the job or
// case, from the default server host, and the preview burns them into its
// image as dots. Two stand-in services on loopback play the default server
// host and the server typed in the server field.

#include "mainwindowtest.h"
#include "myhttp.h"
#include "slidepreviewtest.h"
#include "stackfilewriter.h"
#include "standinservice.h"
#include "veloriahrp.h"
#include "veloriawin.h"
#include "wholeslide.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(IntegerPair)

namespace {

using Pixels = QVector<IntegerPair>;

QString line(const QString &target)
{
    return QStringLiteral("GET ") + target + QStringLiteral(" HTTP/1.1");
}

// The reference with 2 by 2 dots whose top-left pixels are given: red for
// the stacks, then green for the bad ones.
QImage withDots(const QImage &reference, const Pixels &good, const Pixels &bad)
{
    QImage dotted = reference;
    const auto dot = [&dotted](const Pixels &at, QRgb colour) {
        for (const IntegerPair &p : at) {
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx)
                    dotted.setPixel(p.first + dx, p.second + dy, colour);
            }
        }
    };
    dot(good, qRgb(255, 0, 0));
    dot(bad, qRgb(0, 255, 0));
    return dotted;
}

} // namespace

class TestDistribution : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boxOnAsksBothListsAndDrawsDots_data();
    void boxOnAsksBothListsAndDrawsDots();
    void failureLeavesTheWaitingText_data();
    void failureLeavesTheWaitingText();
    void boxOffReloadsTheSlideWithoutDots();
    void noImageYetShowsTheCircleOnGray();
    void otherStatesDoNothing();

private:
    // The window's job or case and its slide, the slide's image fetched from
    // the server field's service under the built-in mapping.
    void prepare(const QString &mode, const QString &key, bool withImage = true);
    bool listsIdle() const;

    QTemporaryDir home;
    StandinService lists; // the default server host
    StandinService field; // the server in the server field
    QImage slide;
    std::unique_ptr<VeloriaWin> window;
    VeloriaHRP *hrp = nullptr;
};

void TestDistribution::initTestCase()
{
    QVERIFY(lists.isRunning());
    QVERIFY(field.isRunning());
    QVERIFY(MainWindowTest::prepareHome(home, lists.host(), "listpass"));

    QVERIFY(lists.put(QStringLiteral("version.txt"), "Zelva 3-D 1.7"));
    QVERIFY(
        lists.put(QStringLiteral("jobs/J1/stacks.txt"), "S1 378350 251625\nS1 100000 200000\n"));
    QVERIFY(lists.put(QStringLiteral("jobs/J1/bad.txt"), "S1 200000 100000"));
    QVERIFY(lists.put(QStringLiteral("cases/C1/stacks.txt"), "S1 600000 400000\n"));
    QVERIFY(lists.put(QStringLiteral("cases/C1/bad.txt"), "S1 0 0\nS1 900000 10\n"));
    QVERIFY(lists.put(QStringLiteral("jobs/J2/stacks.txt"), ""));
    // J2 has no bad stacks: the service answers an empty list.

    const QByteArray jpeg = encodeJpeg(makeWholeSlideImage(4));
    slide = QImage::fromData(jpeg, "JPEG");
    QVERIFY(field.put(QStringLiteral("whole_slides/S1"), jpeg));
    // No fiducials: the built-in mapping holds.
}

void TestDistribution::init()
{
    lists.clearRules();
    field.clearRules();
    window = std::make_unique<VeloriaWin>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    hrp = window->hiresPreview;
    // The version request of the start is over first.
    QTRY_VERIFY(MainWindowTest::poolIsIdle(*window));
    lists.clearLog();
    field.clearLog();
}

void TestDistribution::cleanup()
{
    window.reset();
    hrp = nullptr;
}

bool TestDistribution::listsIdle() const
{
    // The bad stack list is asked for inside the end of the first list's
    // transfer, so both are idle only when the chain is over.
    return !hrp->goodListHttp.busy() && !hrp->badListHttp.busy();
}

void TestDistribution::prepare(const QString &mode, const QString &key, bool withImage)
{
    window->serverEdit->setText(field.host());
    hrp->setHost(QStringLiteral("http://") + field.host() + QStringLiteral("/"));
    window->listMode = mode;
    window->selectedJob = key;
    window->currentSlide = QStringLiteral("S1");
    hrp->scope = QStringLiteral("scope40");
    if (withImage) {
        hrp->slideChange(window->currentSlide);
        QTRY_VERIFY(SlidePreviewTest::slideIsIdle(*hrp));
        QCOMPARE(hrp->image, slide);
    }
    window->distriCheck->setEnabled(true);
    lists.clearLog();
    field.clearLog();
}

void TestDistribution::boxOnAsksBothListsAndDrawsDots_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<Pixels>("good");
    QTest::addColumn<Pixels>("bad");

    // Under the built-in mapping a millimetre is 3060 / 75.67 = 40.44 image
    // pixels across and 2036 / 50.325 = 40.46 down.
    QTest::newRow("job mode: both lists end with the mode")
        << "1"
        << "J1"
        << QStringList { line("/cgi-bin/tallex?f=jl&j=J1&c=1"),
               line("/cgi-bin/tallex?f=sbl&s=J1&c=1") }
        << Pixels { { 1530, 1018 }, { 404, 809 } } << Pixels { { 808, 404 } };
    QTest::newRow("library mode: the case list has no mode, the bad list has")
        << "2"
        << "C1"
        << QStringList { line("/cgi-bin/tallex?f=sl&s=C1"), line("/cgi-bin/tallex?f=sbl&s=C1&c=2") }
        // The bad stacks lie off the band and are drawn on its edge.
        << Pixels { { 2426, 1618 } } << Pixels { { 150, 105 }, { 2910, 105 } };
    QTest::newRow("empty lists: no dots, the image shown")
        << "1"
        << "J2"
        << QStringList { line("/cgi-bin/tallex?f=jl&j=J2&c=1"),
               line("/cgi-bin/tallex?f=sbl&s=J2&c=1") }
        << Pixels {} << Pixels {};
}

void TestDistribution::boxOnAsksBothListsAndDrawsDots()
{
    QFETCH(QString, mode);
    QFETCH(QString, key);
    QFETCH(QStringList, requests);
    QFETCH(Pixels, good);
    QFETCH(Pixels, bad);

    prepare(mode, key);
    QCOMPARE(hrp->imageLoaded, 0);
    QTest::mouseClick(window->distriCheck, Qt::LeftButton);
    QVERIFY(window->distriCheck->isChecked());
    QCOMPARE(hrp->listMode, mode);
    QCOMPARE(hrp->listKey, key);
    QTRY_COMPARE(hrp->imageLoaded, 1);
    QVERIFY(listsIdle());

    QCOMPARE(lists.requestLines(), requests);
    // Nothing of it goes to the server in the server field.
    QCOMPARE(field.requestLines(), QStringList());

    QCOMPARE(hrp->goodStacks, good);
    QCOMPARE(hrp->badStacks, bad);
    const QImage dotted = withDots(slide, good, bad);
    QCOMPARE(hrp->image, dotted);
    const QString wrong = viewDiffers(hrp->buffer(), dotted, IntegerPair(1530, 1018));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestDistribution::failureLeavesTheWaitingText_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("goodStacks");

    QTest::newRow("stack position list fails: no bad list")
        << "1"
        << "/cgi-bin/tallex?f=jl&j=J1&c=1" << QStringList { line("/cgi-bin/tallex?f=jl&j=J1&c=1") }
        << 0;
    QTest::newRow("bad stack list fails: not even the red dots")
        << "1"
        << "/cgi-bin/tallex?f=sbl&s=J1&c=1"
        << QStringList { line("/cgi-bin/tallex?f=jl&j=J1&c=1"),
               line("/cgi-bin/tallex?f=sbl&s=J1&c=1") }
        << 2;
    QTest::newRow("no list mode yet: nothing asked")
        << QString() << QString() << QStringList() << 0;
}

void TestDistribution::failureLeavesTheWaitingText()
{
    QFETCH(QString, mode);
    QFETCH(QString, failing);
    QFETCH(QStringList, requests);
    QFETCH(int, goodStacks);

    prepare(mode, QStringLiteral("J1"));
    if (!failing.isEmpty())
        lists.failWithStatus(failing, 500);
    QTest::mouseClick(window->distriCheck, Qt::LeftButton);
    QTRY_COMPARE(lists.requestLines(), requests);
    QTRY_VERIFY(listsIdle());

    QCOMPARE(hrp->goodStacks.size(), goodStacks);
    QCOMPARE(hrp->imageLoaded, 0);
    QCOMPARE(hrp->image, slide);
    const QString wrong = onlyText(hrp->buffer(), hrp->font(),
        QStringLiteral("Connecting to server, please wait ..."), QPoint(150 - 100, 105));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // It is still what the screen shows after the next expose.
    const QImage waiting = hrp->buffer();
    QCOMPARE(hrp->grab().toImage().convertToFormat(QImage::Format_RGB32), waiting);
    QCOMPARE(hrp->buffer(), waiting);
}

void TestDistribution::boxOffReloadsTheSlideWithoutDots()
{
    prepare(QStringLiteral("1"), QStringLiteral("J1"));
    QTest::mouseClick(window->distriCheck, Qt::LeftButton);
    QTRY_COMPARE(hrp->imageLoaded, 1);
    QVERIFY(hrp->image != slide);
    lists.clearLog();

    QTest::mouseClick(window->distriCheck, Qt::LeftButton);
    QVERIFY(!window->distriCheck->isChecked());
    QTRY_VERIFY(SlidePreviewTest::slideIsIdle(*hrp));
    QStringList requests = field.requestLines();
    requests.sort();
    QCOMPARE(requests,
        QStringList({ line("/fiducials/S1"), line("/fiducials/S1.scope40.new"),
            line("/whole_slides/S1") }));
    QCOMPARE(lists.requestLines(), QStringList());

    QCOMPARE(hrp->image, slide);
    QCOMPARE(hrp->imageLoaded, 1);
    const QString wrong = viewDiffers(hrp->buffer(), slide, IntegerPair(1530, 1018));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestDistribution::noImageYetShowsTheCircleOnGray()
{
    prepare(QStringLiteral("1"), QStringLiteral("J1"), false);
    QTest::mouseClick(window->distriCheck, Qt::LeftButton);
    QTRY_COMPARE(hrp->imageLoaded, 1);
    QVERIFY(hrp->image.isNull());
    QCOMPARE(hrp->goodStacks.size(), 2);
    const QString wrong = viewDiffers(hrp->buffer(), QImage(), IntegerPair(1530, 1018));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestDistribution::otherStatesDoNothing()
{
    prepare(QStringLiteral("1"), QStringLiteral("J1"));
    const QImage before = hrp->buffer();
    window->showDistribution(Qt::PartiallyChecked);
    QVERIFY(listsIdle());
    QVERIFY(SlidePreviewTest::slideIsIdle(*hrp));
    QCOMPARE(hrp->buffer(), before);
    QVERIFY(hrp->listMode.isNull());
}

QTEST_MAIN(TestDistribution)
#include "tst_distribution.moc"
