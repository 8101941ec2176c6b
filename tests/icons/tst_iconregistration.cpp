// Registering and removing the icons' factory by hand, beside the load-time
// registration.

#include "imagesourcefactory.h"
#include "zelva3dimages.h"

#include <QTest>

namespace {

bool served(const QString &name)
{
    return !ImageSourceFactory::defaultFactory()->data(name).isNull();
}

} // namespace

class TestIconRegistration : public QObject {
    Q_OBJECT

private slots:
    void findImageDecodesEachCall();
    void registeringTwiceKeepsOneFactory();
    void cleanupWithoutRegistrationDoesNothing();
};

void TestIconRegistration::findImageDecodesEachCall()
{
    const QImage first = uic_findImage(QStringLiteral("redo"));
    const QImage second = uic_findImage(QStringLiteral("redo"));
    QCOMPARE(first.size(), QSize(22, 22));
    QCOMPARE(second, first);
    // Equal pixels under different cache keys show that each call decodes the picture again
    // instead of handing back one shared image.
    QVERIFY(second.cacheKey() != first.cacheKey());
    // Names match case-sensitively, so "Redo" finds nothing.
    QVERIFY(uic_findImage(QStringLiteral("Redo")).isNull());
}

void TestIconRegistration::registeringTwiceKeepsOneFactory()
{
    QVERIFY(served(QStringLiteral("editcut")));
    qInitImages_zelva3D();
    // Had the second call added a factory, one would still serve the names.
    qCleanupImages_zelva3D();
    // One cleanup after two registrations leaves neither the plain name nor its "_1" copy served.
    QVERIFY(!served(QStringLiteral("editcut")));
    QVERIFY(!served(QStringLiteral("editcut_1")));

    // Registering again leaves the icons served for the slots that run after this one.
    qInitImages_zelva3D();
    QVERIFY(served(QStringLiteral("editcut")));
}

void TestIconRegistration::cleanupWithoutRegistrationDoesNothing()
{
    // The first call removes the factory registered by the previous slot; the second finds nothing
    // to remove and must not fail.
    qCleanupImages_zelva3D();
    qCleanupImages_zelva3D();
    QVERIFY(!served(QStringLiteral("fileopen")));
    qInitImages_zelva3D();
    QVERIFY(served(QStringLiteral("fileopen")));
}

QTEST_GUILESS_MAIN(TestIconRegistration)
#include "tst_iconregistration.moc"
