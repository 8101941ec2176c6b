#include "stackpresence.h"

#include <QDir>

StackPresence::StackPresence(QDir &folder, const QVector<QString> &queue)
    : m_queued(queue.cbegin(), queue.cend())
{
    // QDir keeps its last listing; downloads have changed the folder since.
    folder.refresh();
    const QStringList files = folder.entryList();
    m_stored = QSet<QString>(files.cbegin(), files.cend());
}
