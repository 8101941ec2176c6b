#pragma once

#include "standinrule.h"
#include "standinstate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class StandinThread;

/*!
    The stand-in service for a test: serves a data folder on 127.0.0.1 and a
    free port, on a thread of its own, from construction to destruction.

    The service is the same code as the zelva-standin program; running it
    in the test's process lets the test set rules and read the request log
    directly, with no race against a child process.
*/
class StandinService {
public:
    //! Serves a fresh temporary folder, filled with put().
    StandinService();
    //! Serves \a dataDir.
    explicit StandinService(const QString &dataDir);
    ~StandinService();

    bool isRunning() const;
    quint16 port() const;
    //! "127.0.0.1:<port>", as the server field holds it.
    QString host() const;
    //! "http://" + host() + \a pathAndQuery.
    QString url(const QString &pathAndQuery) const;
    QString dataDir() const;

    //! Writes \a bytes to \a relativePath under the data folder, making folders.
    bool put(const QString &relativePath, const QByteArray &bytes) const;

    //! The request lines received so far ("GET <target> HTTP/1.1"), in order.
    QStringList requestLines() const;
    //! The request targets alone (path and query, as sent).
    QStringList requestTargets() const;
    void clearLog();

    // Failure controls; a pattern is a target, a path or a prefix ending in "*".
    void failWithStatus(const QString &pattern, int status);
    void delay(const QString &pattern, int milliseconds);
    //! The body in pieces of \a bytesPerChunk every \a milliseconds, its length announced.
    void sendSlowly(const QString &pattern, int bytesPerChunk, int milliseconds);
    //! As sendSlowly(), but as a chunked body of unknown length.
    void sendChunked(const QString &pattern, int bytesPerChunk, int milliseconds);
    void cutAfter(const QString &pattern, int bytes);
    void clearRules();

private:
    void start();
    void addRule(const QString &pattern, StandinRule::Kind kind, int value, int interval = 0);

    std::unique_ptr<QTemporaryDir> ownDir;
    QString folder;
    StandinState state;
    std::unique_ptr<StandinThread> thread;
};
