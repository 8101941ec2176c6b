// Strain, sex and age of a slide from the slide database.

#include "localeawareitem.h"
#include "slidedatabase.h"
#include "veloriawin.h"

void VeloriaWin::fetchRXTInfo(QString theSlide, QString &strain, QString &sex, QString &age)
{
    const SlideDatabase db;
    if (!db.isOpen()) {
        // A job list row carries eight texts; the error shows in the first.
        // It sorts like the job rows around it.
        QStringList texts(8);
        texts[0] = QStringLiteral("Error: RXT connection");
        joblistView->addTopLevelItem(new LocaleAwareItem(texts));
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
