#pragma once

#include <QObject>

class QModelIndex;
class QTreeWidget;

// Keeps the columns of a tree widget at least as wide as their widest entry
// and their title: each column starts at its title's width, grows when a
// wider entry arrives and never shrinks on its own, so a width the user
// chose survives until an entry needs more room. Only the rows that arrive
// or change are measured, so filling a long list stays linear.
class ColumnWidener : public QObject {
    Q_OBJECT
public:
    explicit ColumnWidener(QTreeWidget *view);

private:
    void widenToRows(
        const QModelIndex &parent, int firstRow, int lastRow, int firstColumn, int lastColumn);
    void startAtTitles();
    void widenToTitles(int firstColumn, int lastColumn);
    void widen(int column, int width);

    QTreeWidget *m_view;
};
