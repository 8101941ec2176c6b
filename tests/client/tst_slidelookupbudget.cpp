// The time the slide look-ups of one job list reply may hold the window, and
// the waits the driver is given from what is left.

#include "slidelookupbudget.h"

#include <QTest>
#include <QThread>

class TestSlideLookupBudget : public QObject {
    Q_OBJECT

private slots:
    void driverWaits_data();
    void driverWaits();
    void spentOnceItsTimeHasPassed();
};

void TestSlideLookupBudget::driverWaits_data()
{
    QTest::addColumn<qint64>("left"); // milliseconds
    QTest::addColumn<int>("waitSeconds");

    QTest::newRow("whole seconds") << qint64(5000) << 5;
    // Rounded up: the driver must not give up before the window does.
    QTest::newRow("part of a second more") << qint64(2001) << 3;
    QTest::newRow("a moment") << qint64(1) << 1;
    QTest::newRow("nothing left") << qint64(0) << 0;
    QTest::newRow("past it") << qint64(-40) << 0;
    QTest::newRow("a day") << qint64(86400) * 1000 << 86400;
}

void TestSlideLookupBudget::driverWaits()
{
    QFETCH(qint64, left);
    QTEST(SlideLookupBudget::waitSecondsFor(left), "waitSeconds");
}

void TestSlideLookupBudget::spentOnceItsTimeHasPassed()
{
    const SlideLookupBudget budget(150);
    QVERIFY(!budget.isSpent());
    QVERIFY(budget.millisecondsLeft() <= 150);
    QCOMPARE(budget.waitSeconds(), 1);
    QThread::msleep(200);
    QVERIFY(budget.isSpent());
    QCOMPARE(budget.millisecondsLeft(), 0);
    QCOMPARE(budget.waitSeconds(), 0);
    QVERIFY(SlideLookupBudget(0).isSpent());
}

QTEST_GUILESS_MAIN(TestSlideLookupBudget)
#include "tst_slidelookupbudget.moc"
