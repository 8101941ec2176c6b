#include "itemviewclicks.h"

#include <QAbstractItemView>
#include <QMouseEvent>

ItemViewClicks::ItemViewClicks(QAbstractItemView *view)
    : QObject(view), m_view(view), m_viewport(view->viewport())
{
    // Clicks on items come from the view itself, after it has updated the
    // selection; only empty space needs watching.
    connect(view, &QAbstractItemView::clicked, this, &ItemViewClicks::clicked);
    m_viewport->installEventFilter(this);
}

bool ItemViewClicks::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the stored pointer: the viewport still sends events while
    // the view is half destroyed.
    if (watched != m_viewport)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressedOnEmpty = mouse->button() == Qt::LeftButton
            && !m_view->indexAt(mouse->position().toPoint()).isValid();
        break;
    }
    case QEvent::MouseButtonDblClick:
        m_pressedOnEmpty = false;
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool click = m_pressedOnEmpty && mouse->button() == Qt::LeftButton
            && !m_view->indexAt(mouse->position().toPoint()).isValid();
        m_pressedOnEmpty = false;
        if (click)
            emit clicked(QModelIndex());
        break;
    }
    default:
        break;
    }
    return false;
}
