// Strain, sex and age of a slide from the slide database.

#include "slidedatabase.h"
#include "veloriawin.h"

#include <QTreeWidgetItem>

void VeloriaWin::fetchRXTInfo(QString theSlide, QString &strain, QString &sex, QString &age)
{
    const SlideDatabase db;
    if (!db.isOpen()) {
        // A job list row carries eight texts; the error shows in the first.
        QStringList texts(8);
        texts[0] = QStringLiteral("Error: RXT connection");
        new QTreeWidgetItem(joblistView, texts);
        return;
    }
    const auto row = db.lastRow(
        QStringLiteral("SELECT strain, sex, age FROM rxtfp32 WHERE slide_id = ?"), { theSlide });
    if (!row)
        return;
    strain = row->at(0);
    sex = row->at(1);
    age = row->at(2);
}
