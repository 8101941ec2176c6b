#include "standinservice.h"

#include "standinserver.h"
#include "unknowntaskguard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QThread>

// Runs the server with its own event loop; the server lives and dies on it.
class StandinThread : public QThread {
public:
    StandinThread(const QString &dataDir, StandinState *state) : dataDir(dataDir), state(state) { }

    QSemaphore ready;
    quint16 port = 0;
    bool listening = false;

protected:
    void run() override
    {
        // The server is created inside run, so it lives on this thread and is destroyed when run
        // returns after quit.
        StandinServer server(dataDir, state);
        listening = server.listen();
        port = server.port();
        // port and listening are written before the release, so the acquire in start sees them. If
        // listen fails, run returns at once and the thread ends.
        ready.release();
        if (listening)
            exec();
    }

private:
    QString dataDir;
    StandinState *state;
};

// Members are destroyed in reverse order, so state and ownDir outlive the thread object. The
// temporary folder is removed only after the server has stopped.
StandinService::StandinService() : ownDir(std::make_unique<QTemporaryDir>())
{
    folder = ownDir->path();
    start();
}

StandinService::StandinService(const QString &dataDir) : folder(dataDir)
{
    start();
}

StandinService::~StandinService()
{
    // quit ends exec in run, and wait blocks until the server is gone, before state, which the
    // server points to, is destroyed.
    thread->quit();
    thread->wait();
}

void StandinService::start()
{
    UnknownTaskGuard::arm();
    thread = std::make_unique<StandinThread>(folder, &state);
    thread->start();
    thread->ready.acquire();
}

bool StandinService::isRunning() const
{
    return thread->listening;
}

quint16 StandinService::port() const
{
    return thread->port;
}

QString StandinService::host() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(port());
}

QString StandinService::url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://") + host() + pathAndQuery;
}

QString StandinService::dataDir() const
{
    return folder;
}

bool StandinService::put(const QString &relativePath, const QByteArray &bytes) const
{
    const QString path = QDir(folder).filePath(relativePath);
    // Parent folders are made first; if that fails, the open below fails and put returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Returns true only when every byte was written. An existing file is truncated first.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

QStringList StandinService::requestLines() const
{
    return state.requestLines();
}

QStringList StandinService::requestTargets() const
{
    QStringList targets;
    for (const QString &line : state.requestLines())
        targets.append(line.section(QLatin1Char(' '), 1, 1));
    return targets;
}

void StandinService::clearLog()
{
    state.clearLog();
}

void StandinService::addRule(
    const QString &pattern, StandinRule::Kind kind, int value, int interval)
{
    StandinRule rule;
    rule.pattern = pattern;
    rule.kind = kind;
    rule.value = value;
    // Among the controls here, only sendSlowly and sendChunked pass an interval; the others leave
    // it at 0.
    rule.interval = interval;
    state.addRule(rule);
}

void StandinService::failWithStatus(const QString &pattern, int status)
{
    addRule(pattern, StandinRule::Status, status);
}

void StandinService::delay(const QString &pattern, int milliseconds)
{
    addRule(pattern, StandinRule::Delay, milliseconds);
}

void StandinService::sendSlowly(const QString &pattern, int bytesPerChunk, int milliseconds)
{
    addRule(pattern, StandinRule::Slow, bytesPerChunk, milliseconds);
}

void StandinService::sendChunked(const QString &pattern, int bytesPerChunk, int milliseconds)
{
    addRule(pattern, StandinRule::Chunked, bytesPerChunk, milliseconds);
}

void StandinService::cutAfter(const QString &pattern, int bytes)
{
    addRule(pattern, StandinRule::Cut, bytes);
}

void StandinService::clearRules()
{
    state.clearRules();
}
