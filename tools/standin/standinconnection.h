#pragma once

#include "standinrouter.h"
#include "standinrule.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QTimer>

class QTcpSocket;
class StandinServer;

// One client connection of the stand-in service: reads its requests one after
// the other (keep-alive), answers each as the router and the rules say, and
// streams bodies as fast as the socket drains them. It deletes itself when
// the connection closes.
class StandinConnection : public QObject {
    Q_OBJECT
public:
    StandinConnection(QTcpSocket *socket, StandinServer *server);

private:
    void readRequests();
    void handle(const QByteArray &head);
    void respond(const StandinAnswer &answer, const StandinPlan &plan, bool headOnly);
    void pump();
    void slowPiece();
    void endResponse();
    void writeBody(qint64 count);

    QTcpSocket *socket;
    StandinServer *server;
    QByteArray input;
    bool responding = false;
    bool closeAfter = false;

    // The body of the response being sent.
    QFile file;
    QByteArray memory;
    const char *body = nullptr;
    qint64 bodySize = 0;
    qint64 sent = 0;
    qint64 limit = 0;
    bool paced = false; // sent piece by piece on slowTimer
    bool chunked = false;
    bool cutShort = false;
    int chunkSize = 0;
    QTimer slowTimer;
};
