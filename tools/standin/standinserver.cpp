/*
 * Accepts loopback connections and hands each socket to a StandinConnection. Connections reach the
 * router, the merged rules and request logging through this server. The rules from rules.txt are
 * parsed again only when that file's modification time or size changes, and the run-time rules of
 * the shared state are put after them.
 */
#include "standinserver.h"

#include "standinconnection.h"
#include "standinstate.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>

StandinServer::StandinServer(const QString &dataDir, StandinState *state, QObject *parent)
    : QObject(parent), routes(dataDir), state(state),
      rulesPath(QDir(dataDir).filePath(QStringLiteral("rules.txt")))
{
    connect(&tcp, &QTcpServer::newConnection, this, &StandinServer::acceptConnections);
}

bool StandinServer::listen(quint16 port)
{
    // Binds to LocalHost only, so other machines cannot reach the service.
    return tcp.listen(QHostAddress::LocalHost, port);
}

quint16 StandinServer::port() const
{
    return tcp.serverPort();
}

bool StandinServer::setLogFile(const QString &path)
{
    // Closing first lets a second call switch files; after a failed open no log file stays open.
    logFile.close();
    logFile.setFileName(path);
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // Request lines carry the list password.
    logFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QList<StandinRule> StandinServer::rules()
{
    const QFileInfo info(rulesPath);
    if (!info.exists()) {
        fileRules.clear();
        rulesFileSize = -1;
    } else if (info.lastModified() != rulesStamp || info.size() != rulesFileSize) {
        // If the file cannot be opened, the stamp stays as it was, so the next call tries again
        // and the old rules stay in use meanwhile.
        QFile file(rulesPath);
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            fileRules = StandinRule::parseAll(QString::fromUtf8(file.readAll()));
            rulesStamp = info.lastModified();
            rulesFileSize = info.size();
        }
    }
    // Rules given at run time come last, so they win over the file's.
    return fileRules + state->rules();
}

void StandinServer::logRequest(const QString &requestLine)
{
    state->logRequest(requestLine);
    if (logFile.isOpen()) {
        logFile.write(requestLine.toUtf8() + '\n');
        logFile.flush();
    }
}

void StandinServer::acceptConnections()
{
    // Takes every pending connection, since one signal can stand for several.
    while (QTcpSocket *socket = tcp.nextPendingConnection())
        new StandinConnection(socket, this);
}
