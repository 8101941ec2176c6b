#include "locallist.h"

#include <QTreeWidget>

LocalListItem::LocalListItem(QTreeWidget *view, const QString &text)
    : QTreeWidgetItem(view, QStringList(text))
{
}

LocalListItem::LocalListItem(QTreeWidgetItem *parent, const QString &text)
    : QTreeWidgetItem(parent, QStringList(text))
{
}

bool LocalListItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return QString::localeAwareCompare(text(column), other.text(column)) < 0;
}

void LocalList::rebuild(QTreeWidget *view, const QList<LocalJob> &jobs)
{
    // Sorted once at the end rather than on every insertion.
    view->setSortingEnabled(false);
    view->clear();
    for (const LocalJob &job : jobs) {
        auto *jobItem = new LocalListItem(view, job.name);
        for (const QString &stack : job.stacks)
            new LocalListItem(jobItem, stack);
    }
    view->sortItems(0, Qt::AscendingOrder);
    // The list's standing sort: items added later (a finished download) fall
    // into place, and every walk over the list sees the sorted order.
    view->setSortingEnabled(true);
}

QList<LocalJob> LocalList::jobs(const QTreeWidget *view)
{
    QList<LocalJob> jobs;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *jobItem = view->topLevelItem(i);
        LocalJob job { jobItem->text(0), {} };
        for (int j = 0; j < jobItem->childCount(); ++j)
            job.stacks.append(jobItem->child(j)->text(0));
        jobs.append(job);
    }
    return jobs;
}

QTreeWidgetItem *LocalList::selectedItem(const QTreeWidget *view)
{
    const QList<QTreeWidgetItem *> items = view->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}
