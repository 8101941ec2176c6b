/*
 * Every member takes the one mutex, so rules and log lines can be added, read and cleared from
 * different threads; the readers return each list as it stood under the lock.
 */
#include "standinstate.h"

#include <QMutexLocker>

void StandinState::addRule(const StandinRule &rule)
{
    QMutexLocker lock(&mutex);
    ruleList.append(rule);
}

void StandinState::clearRules()
{
    QMutexLocker lock(&mutex);
    ruleList.clear();
}

QList<StandinRule> StandinState::rules() const
{
    QMutexLocker lock(&mutex);
    return ruleList;
}

void StandinState::logRequest(const QString &requestLine)
{
    QMutexLocker lock(&mutex);
    log.append(requestLine);
}

QStringList StandinState::requestLines() const
{
    QMutexLocker lock(&mutex);
    return log;
}

void StandinState::clearLog()
{
    QMutexLocker lock(&mutex);
    log.clear();
}
