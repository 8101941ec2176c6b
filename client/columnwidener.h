#pragma once

#include <QObject>

class QTreeWidget;

// Keeps the columns of a tree widget at least as wide as their widest entry
// and their title: a column grows when a wider entry arrives and never
// shrinks on its own, so a width the user chose survives until an entry
// needs more room.
class ColumnWidener : public QObject {
    Q_OBJECT
public:
    explicit ColumnWidener(QTreeWidget *view);

    void widen(int firstColumn, int lastColumn);

private:
    QTreeWidget *m_view;
};
