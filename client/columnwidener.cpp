#include "columnwidener.h"

#include <QHeaderView>
#include <QTreeWidget>

ColumnWidener::ColumnWidener(QTreeWidget *view) : QObject(view), m_view(view)
{
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this] { widen(0, m_view->columnCount() - 1); });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            widen(topLeft.column(), bottomRight.column());
        });
    connect(model, &QAbstractItemModel::headerDataChanged, this,
        [this](Qt::Orientation, int first, int last) { widen(first, last); });
    widen(0, view->columnCount() - 1);
}

void ColumnWidener::widen(int firstColumn, int lastColumn)
{
    QHeaderView *header = m_view->header();
    // QTreeView hides its override; the base class reaches it.
    const QAbstractItemView *view = m_view;
    for (int c = qMax(0, firstColumn); c <= lastColumn && c < m_view->columnCount(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int wanted = qMax(view->sizeHintForColumn(c), header->sectionSizeHint(c));
        if (wanted > header->sectionSize(c))
            header->resizeSection(c, wanted);
    }
}
