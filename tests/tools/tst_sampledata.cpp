// The sample data of the demo, read as the program reads it: every stack file
// through the stack reader, with all its images, and the lists, slide images
// and slide database rows that name the same stacks and slides.

#include "sampledata.h"
#include "stackfile.h"
#include "testfiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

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

// The maker draws text on its slide images, which needs a GUI application.
QTEST_MAIN(TestSampleData)
#include "tst_sampledata.moc"
