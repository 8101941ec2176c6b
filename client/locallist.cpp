#include "locallist.h"

#include <QTreeWidget>

// Handed to the view only once constructed, so a sorted view places the item
// with its own comparison.
LocalListItem::LocalListItem(QTreeWidget *view, const QString &text)
    : LocaleAwareItem(QStringList(text))
{
    view->addTopLevelItem(this);
}

LocalListItem::LocalListItem(QTreeWidgetItem *parent, const QString &text)
    : LocaleAwareItem(QStringList(text))
{
    parent->addChild(this);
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
