/*
 * Data-driven Qt test of depthWindow(current, depth, count): each row gives the expected first and
 * last index, and window() checks them, then checks that the window is non-empty, holds current
 * and excludes the index on each side.
 */
#include "depthwindow.h"

#include <QtTest>

class TestDepthWindow : public QObject {
    Q_OBJECT
private slots:
    void window_data();
    void window();
};

void TestDepthWindow::window_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    QTest::newRow("first image, cut at the start") << 0 << 2 << 10 << 0 << 2;
    // Image 5 with depth 2 spans 3..7, two on each side.
    QTest::newRow("middle image, whole window") << 5 << 2 << 10 << 3 << 7;
    QTest::newRow("last image, cut at the end") << 9 << 2 << 10 << 7 << 9;
    // Depth 5 around image 1 would reach -4..6, so it is cut to the stack's 0..2.
    QTest::newRow("depth wider than the stack") << 1 << 5 << 3 << 0 << 2;
    QTest::newRow("depth wider, first image") << 0 << 5 << 3 << 0 << 2;
    QTest::newRow("depth 1 on a single image") << 0 << 1 << 1 << 0 << 0;
}

void TestDepthWindow::window()
{
    QFETCH(int, current);
    QFETCH(int, depth);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(int, last);

    const DepthWindow w = depthWindow(current, depth, count);
    QCOMPARE(w.first, first);
    QCOMPARE(w.last, last);
    QVERIFY(!w.isEmpty());
    QVERIFY(w.contains(current));
    // At first 0 this probes index -1.
    QVERIFY(!w.contains(first - 1));
    QVERIFY(!w.contains(last + 1));
}

QTEST_GUILESS_MAIN(TestDepthWindow)
#include "tst_depthwindow.moc"
