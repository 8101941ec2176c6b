/*
 * Orders items by locale collation of the sort column's text, using column 0 for an item not yet
 * in a view.
 */
#include "localeawareitem.h"

#include <QTreeWidget>

LocaleAwareItem::LocaleAwareItem(const QStringList &texts) : QTreeWidgetItem(texts) { }

bool LocaleAwareItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return QString::localeAwareCompare(text(column), other.text(column)) < 0;
}
