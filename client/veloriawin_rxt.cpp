// Strain, sex and age of a slide from the slide database.

#include "localeawareitem.h"
#include "slidedatabase.h"
#include "slidelookupbudget.h"
#include "veloriawin.h"

#include <QElapsedTimer>

namespace {

void addErrorRow(QTreeWidget *view)
{
    // A job list row carries eight texts; the error shows in the first.
    // It sorts like the job rows around it.
    QStringList texts(8);
    texts[0] = QStringLiteral("Error: RXT connection");
    view->addTopLevelItem(new LocaleAwareItem(texts));
}

} // namespace

void VeloriaWin::fetchRXTInfo(QString theSlide, QString &strain, QString &sex, QString &age)
{
    // Within a job list reply whose earlier look-ups found no database that
    // answers, the row fails at once.
    if (slideLookupBudget && slideLookupBudget->isSpent()) {
        addErrorRow(joblistView);
        return;
    }
    QElapsedTimer connecting;
    connecting.start();
    const SlideDatabase db;
    if (!db.isOpen()) {
        addErrorRow(joblistView);
        if (slideLookupBudget) {
            slideLookupBudget->failedAfter(connecting.elapsed());
            if (slideLookupBudget->isSpent())
                qWarning("The slide database did not answer in time; the remaining rows of this "
                         "job list are not looked up.");
        }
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
