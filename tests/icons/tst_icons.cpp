// The form icons as any part of the program finds them: by name, through the
// default image factory. The suite names nothing of the icons' own file, so
// the icons being there shows that every program linking them registers them.

#include "imagesourcefactory.h"

#include <QTest>

namespace {

const char *const names[] = { "editcopy", "editcut", "editpaste", "filenew", "fileopen", "filesave",
    "print", "redo", "searchfind", "undo" };

QImage lookUp(const QString &name)
{
    return ImageSourceFactory::defaultFactory()->data(name);
}

// Serves one picture of its own under one name.
class OneImage : public ImageSourceFactory {
public:
    OneImage(const QString &name, QColor colour)
    {
        QImage image(3, 2, QImage::Format_ARGB32);
        image.fill(colour);
        setImage(name, image);
    }
};

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void registeredBeforeTheTestStarts();
    void everyNameGivesItsPicture_data();
    void everyNameGivesItsPicture();
    void picturesDiffer();
    void secondAskComesFromTheStore();
    void otherNamesGiveNothing_data();
    void otherNamesGiveNothing();
    void addedFactoriesAreAskedInOrderUntilRemoved();
    void storedImageWinsAndNullImageTakesTheNameAway();
};

void TestIcons::registeredBeforeTheTestStarts()
{
    // The first look-up of this run: nothing but the load-time registration
    // can have put the icons there.
    QVERIFY(!lookUp(QStringLiteral("undo_1")).isNull());
}

void TestIcons::everyNameGivesItsPicture_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : names)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestIcons::everyNameGivesItsPicture()
{
    QFETCH(QString, name);

    const QImage image = lookUp(name);
    QCOMPARE(image.size(), QSize(22, 22));
    QCOMPARE(image.depth(), 32);
    QVERIFY(image.hasAlphaChannel());
    QCOMPARE(image.colorCount(), 0);
    // A picture on a clear ground: some pixels drawn, the corners see-through.
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < 22; ++y) {
        for (int x = 0; x < 22; ++x)
            drawn += qAlpha(plain.pixel(x, y)) == 255;
    }
    QVERIFY2(drawn > 40, qPrintable(QString::number(drawn)));
    QVERIFY(drawn < 22 * 22);

    const QImage copy = lookUp(name + QStringLiteral("_1"));
    QCOMPARE(copy, image);
}

void TestIcons::picturesDiffer()
{
    QList<QImage> seen;
    for (const char *name : names) {
        const QImage image = lookUp(QString::fromLatin1(name));
        QVERIFY2(!seen.contains(image), name);
        seen << image;
    }
}

void TestIcons::secondAskComesFromTheStore()
{
    const QImage first = lookUp(QStringLiteral("filesave"));
    const QImage second = lookUp(QStringLiteral("filesave"));
    QVERIFY(!first.isNull());
    // A second decompression would give pixels of their own.
    QCOMPARE(second.cacheKey(), first.cacheKey());
}

void TestIcons::otherNamesGiveNothing_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("capitals") << "EditCopy";
    QTest::newRow("part of a name") << "editc";
    QTest::newRow("more than a name") << "editcopy_2";
    QTest::newRow("an action without an icon") << "fileclose";
    QTest::newRow("empty") << "";
    QTest::newRow("null") << QString();
}

void TestIcons::otherNamesGiveNothing()
{
    QFETCH(QString, name);

    QVERIFY(lookUp(name).isNull());
}

void TestIcons::addedFactoriesAreAskedInOrderUntilRemoved()
{
    OneImage red(QStringLiteral("swatch"), Qt::red);
    OneImage blue(QStringLiteral("swatch"), Qt::blue);
    ImageSourceFactory::addFactory(&red);
    ImageSourceFactory::addFactory(&blue);
    ImageSourceFactory::addFactory(&red);
    QCOMPARE(lookUp(QStringLiteral("swatch")).pixelColor(0, 0), QColor(Qt::red));

    ImageSourceFactory::removeFactory(&red);
    QCOMPARE(lookUp(QStringLiteral("swatch")).pixelColor(0, 0), QColor(Qt::blue));
    ImageSourceFactory::removeFactory(&blue);
    QVERIFY(lookUp(QStringLiteral("swatch")).isNull());
    // The icons' own factory stays.
    QVERIFY(!lookUp(QStringLiteral("print")).isNull());
}

void TestIcons::storedImageWinsAndNullImageTakesTheNameAway()
{
    ImageSourceFactory *root = ImageSourceFactory::defaultFactory();
    QImage own(22, 22, QImage::Format_ARGB32);
    own.fill(Qt::green);
    root->setImage(QStringLiteral("print"), own);
    QCOMPARE(lookUp(QStringLiteral("print")), own);

    root->setImage(QStringLiteral("print"), QImage());
    QVERIFY(!lookUp(QStringLiteral("print")).isNull());
    QVERIFY(lookUp(QStringLiteral("print")) != own);
}

QTEST_GUILESS_MAIN(TestIcons)
#include "tst_icons.moc"
