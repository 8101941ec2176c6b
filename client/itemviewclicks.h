#pragma once

#include <QModelIndex>
#include <QObject>

class QAbstractItemView;

// Reports every click in an item view, including one on empty space (with an
// invalid index), which QAbstractItemView::clicked() leaves out. The job list
// and the server stack list rely on that null report.
class ItemViewClicks : public QObject {
    Q_OBJECT
public:
    explicit ItemViewClicks(QAbstractItemView *view);

signals:
    void clicked(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAbstractItemView *m_view;
    QObject *m_viewport;
    bool m_pressedOnEmpty = false;
};
