#pragma once

#include "localeawareitem.h"
#include "localjobsfile.h"

#include <QList>

class QTreeWidget;

// An item of the local list (a job at the top level, a stack below it). The
// list is sorted by text at both levels with the locale's collation, so
// every item in it must be of this kind.
class LocalListItem : public LocaleAwareItem {
public:
    LocalListItem(QTreeWidget *view, const QString &text);
    LocalListItem(QTreeWidgetItem *parent, const QString &text);
};

namespace LocalList {

// Empties the view and fills it with jobs, sorted by text at both levels.
void rebuild(QTreeWidget *view, const QList<LocalJob> &jobs);

// The jobs and their stacks in list order.
QList<LocalJob> jobs(const QTreeWidget *view);

// The selected item, or null.
QTreeWidgetItem *selectedItem(const QTreeWidget *view);

} // namespace LocalList
