/*
 * Keeps a QTreeWidget's columns at least as wide as their titles and the entries shown in them,
 * and never narrows them. The constructor sets every visible column to its title's width once,
 * then follows the view's model. Inserted rows and changed cells are measured by widenToRows, and
 * changed titles by widenToTitles. Both pass each width to widen, which grows a section but leaves
 * hidden columns and columns past columnCount alone. As a child of the view, it is destroyed with
 * the view.
 */
#include "columnwidener.h"

#include <QHeaderView>
#include <QTreeWidget>

ColumnWidener::ColumnWidener(QTreeWidget *view) : QObject(view), m_view(view)
{
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex &parent, int first, int last) {
            // An inserted row fills every column, so all columns are measured, not only the first.
            widenToRows(parent, first, last, 0, m_view->columnCount() - 1);
        });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            widenToRows(topLeft.parent(), topLeft.row(), bottomRight.row(), topLeft.column(),
                bottomRight.column());
        });
    connect(model, &QAbstractItemModel::headerDataChanged, this,
        [this](Qt::Orientation, int first, int last) { widenToTitles(first, last); });
    startAtTitles();
}

void ColumnWidener::startAtTitles()
{
    // The header's default section size would leave short columns far wider
    // than their title and entries.
    QHeaderView *header = m_view->header();
    for (int column = 0; column < m_view->columnCount(); ++column) {
        if (!header->isSectionHidden(column))
            header->resizeSection(column, header->sectionSizeHint(column));
    }
}

void ColumnWidener::widenToRows(
    const QModelIndex &parent, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    // Rows below the top level start further right in the first column.
    int depth = 0;
    // Counts the ancestors of the inserted rows: rows under a top-level item have depth 1, their
    // children depth 2.
    for (QModelIndex p = parent; p.isValid(); p = p.parent())
        ++depth;
    const QAbstractItemModel *model = m_view->model();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = qMax(0, firstColumn); column <= lastColumn; ++column) {
            const QModelIndex index = model->index(row, column, parent);
            if (!index.isValid())
                continue;
            int width = m_view->sizeHintForIndex(index).width();
            // The first column's text starts past the indentation of each level. For example, with
            // an indentation of 20, a decorated root and depth 1, it needs 40 more pixels.
            if (column == 0)
                width += m_view->indentation() * (depth + (m_view->rootIsDecorated() ? 1 : 0));
            widen(column, width);
        }
    }
}

void ColumnWidener::widenToTitles(int firstColumn, int lastColumn)
{
    for (int column = qMax(0, firstColumn); column <= lastColumn; ++column)
        widen(column, m_view->header()->sectionSizeHint(column));
}

void ColumnWidener::widen(int column, int width)
{
    QHeaderView *header = m_view->header();
    if (column >= m_view->columnCount() || header->isSectionHidden(column))
        return;
    // Only grows, so a shorter entry never undoes a width set earlier by a longer entry or by the
    // user.
    if (width > header->sectionSize(column))
        header->resizeSection(column, width);
}
