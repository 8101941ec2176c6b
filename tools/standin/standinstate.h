#pragma once

#include "standinrule.h"

#include <QList>
#include <QMutex>
#include <QStringList>

// What the stand-in service shares with whoever controls it: the rules it is
// told and the request lines it has received. Safe to use from any thread, so
// a test can steer a service that runs on a thread of its own.
class StandinState {
public:
    void addRule(const StandinRule &rule);
    void clearRules();
    QList<StandinRule> rules() const;

    void logRequest(const QString &requestLine);
    QStringList requestLines() const;
    void clearLog();

private:
    mutable QMutex mutex;
    QList<StandinRule> ruleList;
    QStringList log;
};
