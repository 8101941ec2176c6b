// The sample data of the demo, read as the program reads it: every stack file
// through the stack reader, with all its images, and the lists, slide images
// and slide database rows that name the same stacks and slides; and marks in
// the pen colours show on its images as the analysis window starts.

#include "sampledata.h"
#include "stackfile.h"
#include "testfiles.h"
#include "veloriastack.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// The size of every image the analysis window works on.
const QSize fieldSize(640, 480);

// Words each of the ten header lines holds, as the stack reader takes them.
const QList<int> headerWords = { 1, 1, 1, 5, 3, 1, 1, 4, 2, 1 };

QStringList linesOf(const QByteArray &text)
{
    return QString::fromLatin1(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList wordsOf(const QByteArray &line)
{
    return QString::fromLatin1(line).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The slides the seeded slide database knows (table rxtfp32).
QSet<QString> seededSlides()
{
    const QString seed = QStringLiteral(ZELVA_TEST_DATA_DIR "/../support/rxtfp3-seed.sql");
    const QString sql = QString::fromUtf8(TestFiles::readFile(seed));
    const QString rows = sql.section(QStringLiteral("INSERT INTO rxtfp32"), 1).section(u';', 0, 0);
    QSet<QString> slides;
    const QRegularExpression slideId(QStringLiteral("\\('([^']+)'"));
    for (auto it = slideId.globalMatch(rows); it.hasNext();)
        slides.insert(it.next().captured(1));
    return slides;
}

// Sums of a pixel level over squares of the image, from a summed-area table.
class PatchSums {
public:
    PatchSums(const QImage &image, int (*level)(QRgb))
        : m_width(image.width() + 1), m_sums(size_t(m_width) * size_t(image.height() + 1), 0)
    {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            qint64 row = 0;
            for (int x = 0; x < image.width(); ++x) {
                row += level(line[x]);
                at(x + 1, y + 1) = at(x + 1, y) + row;
            }
        }
    }

    // The square of side 2 * half + 1 around p.
    qint64 around(QPoint p, int half) const
    {
        const int x0 = p.x() - half, y0 = p.y() - half, x1 = p.x() + half + 1,
                  y1 = p.y() + half + 1;
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    }

private:
    qint64 &at(int x, int y) { return m_sums[size_t(y) * size_t(m_width) + size_t(x)]; }
    qint64 at(int x, int y) const { return m_sums[size_t(y) * size_t(m_width) + size_t(x)]; }

    int m_width;
    std::vector<qint64> m_sums;
};

// Marks are short strokes across a point, looked at in patches of 9 by 9
// pixels; the inset keeps both inside the image.
constexpr int patchHalf = 4;
constexpr int markHalf = 4;
constexpr int inset = 12;

struct Patch {
    QPoint centre;
    qint64 sum;
};

QList<Patch> patches(const QImage &image, int (*level)(QRgb))
{
    const PatchSums sums(image, level);
    QList<Patch> all;
    for (int y = inset; y < image.height() - inset; y += 3)
        for (int x = inset; x < image.width() - inset; x += 3)
            all.append({ QPoint(x, y), sums.around(QPoint(x, y), patchHalf) });
    return all;
}

// The nuclei: the patches brightest in the nuclear stain's blue (the colour
// no coloured pen writes), a cell's width apart.
QList<QPoint> brightestNuclei(const QImage &shown, int count)
{
    const QList<Patch> blue = patches(shown, qBlue);
    QList<QPoint> nuclei;
    while (nuclei.size() < count) {
        const Patch *best = nullptr;
        for (const Patch &patch : blue) {
            const bool apart = std::all_of(nuclei.begin(), nuclei.end(),
                [&](QPoint n) { return (n - patch.centre).manhattanLength() > 24; });
            if (apart && (!best || patch.sum > best->sum))
                best = &patch;
        }
        nuclei << best->centre;
    }
    return nuclei;
}

int brightness(QRgb c)
{
    return qRed(c) + qGreen(c) + qBlue(c);
}

// The ground: the patch of the median brightness, as most of a field is.
QPoint typicalGround(const QImage &shown)
{
    QList<Patch> all = patches(shown, brightness);
    const auto middle = all.begin() + all.size() / 2;
    std::nth_element(all.begin(), middle, all.end(),
        [](const Patch &a, const Patch &b) { return a.sum < b.sum; });
    return middle->centre;
}

QImage grabbed(VeloriaStack &view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestSampleData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyStackFileReads_data();
    void everyStackFileReads();
    void listsNameTheServedStacksAndSlides_data();
    void listsNameTheServedStacksAndSlides();
    void everyStackFileIsListed();
    void marksShowOnTheImages_data();
    void marksShowOnTheImages();

private:
    QString data(const QString &relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
};

void TestSampleData::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    QVERIFY2(writeSampleData(m_dir.path(), 1, &error), qPrintable(error));
}

void TestSampleData::everyStackFileReads_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names = QDir(data(QStringLiteral("stacks"))).entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestSampleData::everyStackFileReads()
{
    QFETCH(QString, name);
    const QByteArray file = TestFiles::readFile(data(QStringLiteral("stacks/") + name));

    // The header as written, line by line: the reader takes each line's
    // words in this number, so one more shifts every field after it.
    const QList<QByteArray> lines = file.left(StackFile::HeaderBlockSize).split('\n');
    QVERIFY(lines.size() > headerWords.size());
    for (int k = 0; k < headerWords.size(); ++k)
        QVERIFY2(wordsOf(lines.at(k)).size() == headerWords.at(k),
            qPrintable(QStringLiteral("line %1: %2").arg(k + 1).arg(QLatin1String(lines.at(k)))));

    StackInfo info;
    const StackFile::Layout layout = StackFile::readLayout(file, info);
    QVERIFY2(layout.ok, qPrintable(layout.error));

    // The file is named by its stack line: slide and stage position.
    const QStringList nameWords = name.split(QLatin1Char(' '));
    QCOMPARE(nameWords.size(), 3);
    QCOMPARE(info.slideName, nameWords.at(0));
    QCOMPARE(info.xPos, nameWords.at(1).toFloat());
    QCOMPARE(info.yPos, nameWords.at(2).toFloat());
    QVERIFY(info.pixResX > 0.0f && info.pixResY > 0.0f);
    QVERIFY(info.objective > 0.0f);
    QVERIFY(info.imageCount >= 2);
    QCOMPARE(layout.imageCount, info.imageCount);

    // Every image decodes at the analysis window's size; the stack's own
    // ones lie at successive depths and differ from one depth to the next.
    QImage previous;
    for (int k = 0; k < layout.indexLines; ++k) {
        const QImage image = StackFile::decodeImage(file, layout, k);
        QVERIFY2(image.size() == fieldSize, qPrintable(QStringLiteral("image %1").arg(k)));
        if (k > 0 && k < layout.imageCount) {
            QVERIFY(info.zPositions.at(k) > info.zPositions.at(k - 1));
            QVERIFY(image != previous);
        }
        previous = image;
    }
    QVERIFY(!StackFile::decodePreview(file, layout).isNull());
}

void TestSampleData::listsNameTheServedStacksAndSlides_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("line");
    // Jobs are listed as "slide job count date key", library cases as
    // "case library date key", the case being its own slide.
    for (const QString &mode : { QStringLiteral("jobs"), QStringLiteral("cases") }) {
        const QStringList lines = linesOf(TestFiles::readFile(data(mode + QStringLiteral(".txt"))));
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines)
            QTest::newRow(qPrintable(mode + QStringLiteral(": ") + line)) << mode << line;
    }
}

void TestSampleData::listsNameTheServedStacksAndSlides()
{
    QFETCH(QString, mode);
    QFETCH(QString, line);
    const QStringList words = line.split(QLatin1Char(' '));
    const bool isJob = mode == QLatin1String("jobs");
    QVERIFY(words.size() >= 3);
    const QString slide = words.at(0);
    const QString folder = mode + u'/' + (isJob ? words.at(1) : slide);

    QVERIFY(seededSlides().contains(slide));
    QVERIFY(QFileInfo(data(QStringLiteral("whole_slides/") + slide)).isFile());
    QVERIFY(QFileInfo(data(QStringLiteral("small_slides/") + slide)).isFile());
    QVERIFY(!linesOf(TestFiles::readFile(data(folder + QStringLiteral("/scope.txt")))).isEmpty());

    const QStringList stacks
        = linesOf(TestFiles::readFile(data(folder + QStringLiteral("/stacks.txt"))));
    QVERIFY(!stacks.isEmpty());
    for (const QString &stack : stacks) {
        QCOMPARE(stack.section(u' ', 0, 0), slide);
        QVERIFY2(QFileInfo(data(QStringLiteral("stacks/") + stack)).isFile(), qPrintable(stack));
    }
}

void TestSampleData::everyStackFileIsListed()
{
    QSet<QString> listed;
    for (const QString &mode : { QStringLiteral("jobs"), QStringLiteral("cases") }) {
        for (const QString &folder : QDir(data(mode)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &stack : linesOf(TestFiles::readFile(
                     data(mode + u'/' + folder + QStringLiteral("/stacks.txt")))))
                listed.insert(stack);
    }
    const QStringList files = QDir(data(QStringLiteral("stacks"))).entryList(QDir::Files);
    QCOMPARE(QSet<QString>(files.begin(), files.end()), listed);
}

void TestSampleData::marksShowOnTheImages_data()
{
    everyStackFileReads_data();
}

// Marks are ORed onto the image, so a red or green one shows only where the
// image is dark in its colour. As the analysis window shows the images with
// its starting settings (the automatic contrast stretch on), a mark over the
// ground and over the nuclei must raise its colour clearly: on the image the
// window opens with (the middle one), the first and last depth, and a
// neighbour's.
void TestSampleData::marksShowOnTheImages()
{
    QFETCH(QString, name);
    const QByteArray file = TestFiles::readFile(data(QStringLiteral("stacks/") + name));
    StackInfo info;
    const StackFile::Layout layout = StackFile::readLayout(file, info);
    QVERIFY2(layout.ok, qPrintable(layout.error));
    QList<int> shown = { layout.imageCount / 2, 0, layout.imageCount - 1 };
    if (layout.indexLines > layout.imageCount)
        shown << layout.imageCount;

    QWidget host;
    host.resize(fieldSize);
    auto *view = new VeloriaStack(&host, "veloriaStack");
    view->setGeometry(QRect(QPoint(0, 0), fieldSize));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    struct Pen {
        int index; // in the analysis window's mark colour list
        int (*level)(QRgb);
        const char *name;
    };
    const Pen pens[] = { { 2, qRed, "red" }, { 3, qGreen, "green" } };
    constexpr int margin = 60;

    for (int k : std::as_const(shown)) {
        QImage image = StackFile::decodeImage(file, layout, k);
        view->clearStack(); // the starting settings: the contrast stretch on
        view->addImage(image);
        view->setCBoxState(false); // its red and green lines are not marks
        view->countingMode = 1;
        const QImage before = grabbed(*view);

        QList<QPair<QString, QPoint>> places;
        places << qMakePair(QStringLiteral("ground"), typicalGround(view->images.first()));
        for (const QPoint &nucleus : brightestNuclei(view->images.first(), 3))
            places << qMakePair(QStringLiteral("nucleus"), nucleus);

        for (const Pen &pen : pens) {
            view->setPenColor(pen.index);
            for (const auto &place : std::as_const(places)) {
                const QPoint from = place.second - QPoint(markHalf, 0);
                const QPoint to = place.second + QPoint(markHalf, 0);
                QTest::mousePress(view, Qt::LeftButton, {}, from);
                QTest::mouseMove(view, to);
                QTest::mouseRelease(view, Qt::LeftButton, {}, to);
            }
            // A mark's label only adds its own colour, so the marks of one
            // pen are looked at together.
            const QImage after = grabbed(*view);
            for (const auto &[what, at] : std::as_const(places)) {
                for (int x = at.x() - markHalf; x <= at.x() + markHalf; ++x) {
                    const QPoint p(x, at.y());
                    const int raised = pen.level(after.pixel(p)) - pen.level(before.pixel(p));
                    QVERIFY2(raised >= margin,
                        qPrintable(QStringLiteral("image %1: a %2 mark over the %3 at %4, %5 "
                                                  "raises its colour by %6 only")
                                       .arg(k)
                                       .arg(QLatin1String(pen.name), what)
                                       .arg(p.x())
                                       .arg(p.y())
                                       .arg(raised)));
                }
            }
            view->clearMarks();
        }
    }
}

// The maker draws text on its slide images, which needs a GUI application.
QTEST_MAIN(TestSampleData)
#include "tst_sampledata.moc"
