// Strain, sex and age of a slide from the slide database.

#include "localeawareitem.h"
#include "slidelookups.h"
#include "veloriawin.h"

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
    // The rows of a job list reply are answered by the look-ups it made for
    // all of its slides at once; a call of its own makes one for its slide.
    std::optional<SlideLookups> single;
    const SlideLookups &lookups
        = slideLookups ? *slideLookups : single.emplace(QStringList { theSlide });
    bool unreachable = false;
    const auto row = lookups.strainSexAge(theSlide, unreachable);
    if (unreachable)
        addErrorRow(joblistView);
    if (!row)
        return;
    strain = row->at(0);
    sex = row->at(1);
    age = row->at(2);
}
