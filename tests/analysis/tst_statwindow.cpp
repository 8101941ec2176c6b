/*
 * Tests StatWindow, a form with a three-column table and a read-only text edit that setText fills
 * from a list of stat entries. Each entry is three lines: an identifier, an "Area=" line and a
 * "Perimeter=" line. entry() builds such entries, and rowOf() reads a table row back as cell
 * texts. The cases check that the form is laid out as shown, that each setText call replaces both
 * views, that clearList empties them, and which cells stay empty when an entry strays from that
 * form.
 */
#include "statwindow.h"

#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

class TestStatWindow : public QObject {
    Q_OBJECT

private:
    // Builds an entry in the three-line form: entry("05.1", "123.45", "45.67") gives
    // "05.1\nArea=123.45 square µm\nPerimeter=45.67 µm".
    static QString entry(const QString &id, const QString &area, const QString &perimeter)
    {
        return id + QStringLiteral("\nArea=") + area + QStringLiteral(" square µm\nPerimeter=")
            + perimeter + QStringLiteral(" µm");
    }
    static QStringList rowOf(QTableWidget *table, int row)
    {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            QTableWidgetItem *item = table->item(row, column);
            // An unset cell reads as an empty string, so rows with missing items still compare
            // against a plain list instead of dereferencing null.
            cells << (item ? item->text() : QString());
        }
        return cells;
    }

private slots:
    void formAsTheUserSeesIt()
    {
        StatWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("StatWindow"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Zelva 3-D 1.7 - Mark Stats"));
        auto *table = window.findChild<QTableWidget *>("statTable");
        auto *edit = window.findChild<QTextEdit *>("statEdit");
        QVERIFY(table && edit);
        QCOMPARE(table->geometry(), QRect(10, 10, 280, 140));
        QCOMPARE(edit->geometry(), QRect(10, 160, 280, 110));
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->rowCount(), 0);
        const QStringList headers { "Mark #", "Area (µm^2)", "Perimeter(µm)" };
        const QList<int> widths { 50, 80, 90 };
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(table->horizontalHeaderItem(column)->text(), headers.at(column));
            QCOMPARE(table->columnWidth(column), widths.at(column));
        }
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->lineWrapMode(), QTextEdit::NoWrap);
        QVERIFY(edit->toPlainText().isEmpty());
        // The window must at least enclose both children: the edit ends at x 10+280=290 and y
        // 160+110=270.
        QVERIFY(window.width() >= 301 && window.height() >= 281);
    }

    void twoEntriesFillTextAndTable()
    {
        StatWindow window;
        const QStringList stats { entry("05.1", "123.45", "45.67"),
            entry("05.2", "10.00", "12.50") };
        window.setText(stats);
        // The text view joins entries with a blank line, while the table takes the identifier and
        // the bare numbers without their units.
        QCOMPARE(window.statEdit->toPlainText(),
            QStringLiteral("05.1\nArea=123.45 square µm\nPerimeter=45.67 µm\n\n"
                           "05.2\nArea=10.00 square µm\nPerimeter=12.50 µm"));
        QCOMPARE(window.statTable->rowCount(), 2);
        QCOMPARE(rowOf(window.statTable, 0), QStringList({ "05.1", "123.45", "45.67" }));
        QCOMPARE(rowOf(window.statTable, 1), QStringList({ "05.2", "10.00", "12.50" }));
    }

    void eachListReplacesBothViews()
    {
        StatWindow window;
        QStringList five;
        for (int i = 1; i <= 5; ++i)
            five << entry(QStringLiteral("12.%1").arg(i), "1.00", "2.00");
        window.setText(five);
        QCOMPARE(window.statTable->rowCount(), 5);

        // mid(2) keeps 12.3 to 12.5; the table shrinks to 3 rows, so rows from the earlier list
        // are dropped, not kept.
        window.setText(five.mid(2));
        QCOMPARE(window.statTable->rowCount(), 3);
        QCOMPARE(rowOf(window.statTable, 0).first(), QStringLiteral("12.3"));
        QCOMPARE(rowOf(window.statTable, 2).first(), QStringLiteral("12.5"));

        window.setText({});
        QCOMPARE(window.statTable->rowCount(), 0);
        QVERIFY(window.statEdit->toPlainText().isEmpty());
    }

    void clearListEmptiesBothViewsUntilTheNextList()
    {
        StatWindow window;
        window.setText({ entry("03.1", "5.00", "9.00") });
        window.clearList();
        QCOMPARE(window.statTable->rowCount(), 0);
        QVERIFY(window.statEdit->toPlainText().isEmpty());
        window.setText({ entry("03.1", "5.00", "9.00") });
        QCOMPARE(window.statTable->rowCount(), 1);
        QCOMPARE(rowOf(window.statTable, 0), QStringList({ "03.1", "5.00", "9.00" }));
    }

    // The expected cells show the parsing rules: the identifier ends at the first space, the area
    // value is found even on the identifier's line, the perimeter value stops at the next '=', and
    // a third line without '=' yields no perimeter. Markup is shown as literal text.
    void oddEntriesLeaveCellsEmpty_data()
    {
        QTest::addColumn<QString>("stat");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("identifier only") << "07.1" << QStringList { "07.1", "", "" };
        QTest::newRow("no area key")
            << "07.1\nSize=3.00\nPerimeter=4.00 µm" << QStringList { "07.1", "", "4.00" };
        QTest::newRow("area on the identifier's line")
            << "07.1 Area=3.00\nx\nPerimeter=4.00" << QStringList { "07.1", "3.00", "4.00" };
        QTest::newRow("perimeter ends at the next equals sign")
            << "07.1\nArea=3.00 square µm\nPerimeter=4.00=5"
            << QStringList { "07.1", "3.00", "4.00" };
        QTest::newRow("third line without equals sign")
            << "07.1\nArea=3.00 square µm\nPerimeter 4.00" << QStringList { "07.1", "3.00", "" };
        QTest::newRow("empty entry") << "" << QStringList { "", "", "" };
        QTest::newRow("markup stays text") << "<b>1</b>\nArea=<i>2</i>\nPerimeter=3"
                                           << QStringList { "<b>1</b>", "<i>2</i>", "3" };
    }

    void oddEntriesLeaveCellsEmpty()
    {
        QFETCH(QString, stat);
        QFETCH(QStringList, cells);
        StatWindow window;
        window.setText({ stat });
        QCOMPARE(rowOf(window.statTable, 0), cells);
        // A single entry appears verbatim in the text view, with no separator added.
        QCOMPARE(window.statEdit->toPlainText(), stat);
    }
};

QTEST_MAIN(TestStatWindow)
#include "tst_statwindow.moc"
