#pragma once

#include "standinrouter.h"
#include "standinrule.h"

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QTcpServer>

class StandinState;

/*!
    The stand-in service: an HTTP/1.1 server on 127.0.0.1 that answers the
    client's requests from a data folder (see StandinRouter), logs every
    request line to \a state (and to a log file when one is set), and obeys
    the rules of \a state and of the data folder's "rules.txt", which is read
    again whenever it changes.
*/
class StandinServer : public QObject {
    Q_OBJECT
public:
    StandinServer(const QString &dataDir, StandinState *state, QObject *parent = nullptr);

    // Port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    bool setLogFile(const QString &path);

    const StandinRouter &router() const { return routes; }
    QList<StandinRule> rules();
    void logRequest(const QString &requestLine);

private:
    void acceptConnections();

    QTcpServer tcp;
    StandinRouter routes;
    StandinState *state;
    QString rulesPath;
    QDateTime rulesStamp;
    qint64 rulesFileSize = -1;
    QList<StandinRule> fileRules;
    QFile logFile;
};
