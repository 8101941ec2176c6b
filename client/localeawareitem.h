#pragma once

#include <QStringList>
#include <QTreeWidgetItem>

/*!
    A tree widget item that sorts by the text of its view's sort column with
    the locale's collation (QString::localeAwareCompare), where a plain
    item compares code points. A list sorted this way should hold only items
    of this kind, since the sort asks the left-hand item to compare.

    Give the item to its view after construction (addTopLevelItem()): a view
    that keeps itself sorted places an item the moment it arrives, and
    inside the base constructor the item cannot yet compare as this kind.
*/
class LocaleAwareItem : public QTreeWidgetItem {
public:
    explicit LocaleAwareItem(const QStringList &texts);

    bool operator<(const QTreeWidgetItem &other) const override;
};
