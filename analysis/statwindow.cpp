/*
 * Shows a list of mark stat entries twice: as plain text with a blank line between entries, and as
 * a table with one row per entry. Each row holds the identifier, area and perimeter that
 * parseMarkStat() takes from the entry. setText() rebuilds both views, and clearList() empties
 * both.
 */
#include "statwindow.h"

#include "markstatcells.h"
#include "windowcaption.h"

#include <QPalette>
#include <QTableWidgetItem>

StatWindow::StatWindow(QWidget *parent, const char *name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(QLatin1String(name ? name : "StatWindow"));
    setModal(modal);
    setupUi(this);

    // Black on white whatever the desktop's colours are.
    QPalette palette = statEdit->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    statEdit->setPalette(palette);

    languageChange();
    resize(QSize(301, 281).expandedTo(minimumSizeHint()));
    init();
}

void StatWindow::init()
{
    setWindowTitle(versionCaption() + QStringLiteral(" - Mark Stats"));
    // Pixel widths of the identifier, area and perimeter columns.
    statTable->setColumnWidth(0, 50);
    statTable->setColumnWidth(1, 80);
    statTable->setColumnWidth(2, 90);
}

void StatWindow::setText(QStringList stats)
{
    statEdit->setPlainText(stats.join(QStringLiteral("\n\n")));
    clearTable();
    // The old rows are removed first, so no cells are left over from a longer earlier list.
    statTable->setRowCount(int(stats.size()));
    for (int row = 0; row < stats.size(); ++row) {
        const MarkStatCells cells = parseMarkStat(stats.at(row));
        // The table takes ownership of each new item.
        statTable->setItem(row, 0, new QTableWidgetItem(cells.identifier));
        statTable->setItem(row, 1, new QTableWidgetItem(cells.area));
        statTable->setItem(row, 2, new QTableWidgetItem(cells.perimeter));
    }
}

void StatWindow::clearTable()
{
    // Rows are removed from the last one down, so the rows still to go keep their indices.
    for (int row = statTable->rowCount() - 1; row >= 0; --row)
        statTable->removeRow(row);
}

void StatWindow::clearList()
{
    statEdit->setPlainText(QString());
    clearTable();
}

void StatWindow::languageChange()
{
    retranslateUi(this);
    // Retranslating leaves the text view empty but does not touch the table.
    statEdit->setPlainText(QString());
}
