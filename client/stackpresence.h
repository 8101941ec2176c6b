#pragma once

#include <QSet>
#include <QString>
#include <QVector>

class QDir;

// What is already in place for the stacks of one press of "Download": the
// files of the stacks folder, listed once, and the queued stacks, looked up
// in constant time however long the server's list is.
class StackPresence {
public:
    //! Lists \a folder afresh with its own listing settings.
    StackPresence(QDir &folder, const QVector<QString> &queue);

    //! Exactly \a name is queued (case-sensitive, nothing simplified).
    bool isQueued(const QString &name) const { return m_queued.contains(name); }
    //! A file named exactly \a name is in the stacks folder.
    bool isStored(const QString &name) const { return m_stored.contains(name); }
    void addQueued(const QString &name) { m_queued.insert(name); }

private:
    QSet<QString> m_stored;
    QSet<QString> m_queued;
};
