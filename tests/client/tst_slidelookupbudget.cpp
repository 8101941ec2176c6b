// The time the slide look-ups of one job list reply may still lose, and the
// wait the next look-up is given.

#include "slidelookupbudget.h"

#include <QTest>

class TestSlideLookupBudget : public QObject {
    Q_OBJECT

private slots:
    void budget_data();
    void budget();
};

void TestSlideLookupBudget::budget_data()
{
    QTest::addColumn<qint64>("budget"); // milliseconds
    QTest::addColumn<QList<qint64>>("failures"); // what each failed look-up took
    QTest::addColumn<int>("waitSeconds");
    QTest::addColumn<bool>("spent");

    QTest::newRow("untouched") << qint64(5000) << QList<qint64> {} << 5 << false;
    QTest::newRow("refusals cost next to nothing")
        << qint64(1000) << QList<qint64> { 3, 2, 4 } << 1 << false;
    QTest::newRow("part of the budget left, rounded")
        << qint64(5000) << QList<qint64> { 2600 } << 2 << false;
    QTest::newRow("more than half a second left")
        << qint64(5000) << QList<qint64> { 4400 } << 1 << false;
    QTest::newRow("a connect failing just under its bound")
        << qint64(5000) << QList<qint64> { 4980 } << 0 << true;
    QTest::newRow("a wait beyond the budget")
        << qint64(1000) << QList<qint64> { 1003 } << 0 << true;
    QTest::newRow("no budget at all") << qint64(0) << QList<qint64> {} << 0 << true;
}

void TestSlideLookupBudget::budget()
{
    QFETCH(qint64, budget);
    QFETCH(QList<qint64>, failures);
    SlideLookupBudget left(budget);
    for (const qint64 took : failures)
        left.failedAfter(took);
    QTEST(left.waitSeconds(), "waitSeconds");
    QTEST(left.isSpent(), "spent");
}

QTEST_GUILESS_MAIN(TestSlideLookupBudget)
#include "tst_slidelookupbudget.moc"
