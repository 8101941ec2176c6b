/*
 * Relays every accepted loopback connection to a target port on a thread of its own.
 * TcpRelayThread::run builds a RelayServer on its stack, stores whether it listens and on which
 * port, then releases ready, which the TcpRelay constructor waits on. This is why port() and
 * isListening() are settled once construction returns. For each connection the server opens an
 * upstream socket and joins the two with one Pipe per direction; each Pipe queues what it reads
 * with a deadline and writes it once that passes. cutAll() runs on the relay thread through a
 * blocking queued call, and the destructor quits and joins that thread's event loop.
 */
#include "tcprelay.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QQueue>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace {

// One direction of a relayed connection: bytes arriving on from go out on
// to after the delay, in order; to buffers them while it still connects.
class Pipe : public QObject {
public:
    // Lives as long as the relay, so what it holds still goes out after
    // from has gone.
    Pipe(QObject *relay, QTcpSocket *from, QTcpSocket *to, int delayMs, qint64 cutAfter)
        : QObject(relay), m_from(from), m_to(to), m_delayMs(delayMs), m_cutAfter(cutAfter)
    {
        // Single-shot and rearmed by sendDue only for the head piece; precise so short delays are
        // not stretched by a coarse timer.
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Pipe::sendDue);
        connect(from, &QTcpSocket::readyRead, this, &Pipe::take);
        connect(from, &QTcpSocket::disconnected, this, &Pipe::fromEnded);
        connect(from, &QTcpSocket::errorOccurred, this, &Pipe::fromEnded);
    }

private:
    void take()
    {
        if (!m_from)
            return;
        const QByteArray bytes = m_from->readAll();
        m_sent += bytes.size();
        // The count includes this read, so with a limit of 100 and reads of 60 then 50 the second
        // makes 110: pieces still held are dropped too, and nothing of the 50 goes on.
        if (m_cutAfter >= 0 && m_sent > m_cutAfter) {
            m_queue.clear();
            m_from->abort();
            if (m_to)
                m_to->abort();
            return;
        }
        // With a delay of 0 the deadline has already passed, so the sendDue call below writes the
        // bytes at once.
        m_queue.enqueue({ QDeadlineTimer(m_delayMs), bytes });
        sendDue();
    }

    void sendDue()
    {
        // Every piece gets the same delay, so deadlines follow arrival order and only the head
        // needs checking.
        while (!m_queue.isEmpty() && m_queue.head().due.hasExpired()) {
            const QByteArray bytes = m_queue.dequeue().bytes;
            if (m_to)
                m_to->write(bytes);
        }
        // At least 1 ms, so a deadline less than a millisecond away does not rearm a zero timer
        // that fires before it has passed.
        if (!m_queue.isEmpty())
            m_timer.start(int(qMax<qint64>(1, m_queue.head().due.remainingTime())));
        else if (m_ended && m_to)
            m_to->disconnectFromHost();
    }

    // Reached by both disconnection and error; the far end is closed only once nothing is queued.
    void fromEnded()
    {
        m_ended = true;
        sendDue();
    }

    struct Piece {
        QDeadlineTimer due;
        QByteArray bytes;
    };
    // Guarded pointers, as each socket deletes itself on disconnection while the Pipe lives on
    // with the server.
    QPointer<QTcpSocket> m_from;
    QPointer<QTcpSocket> m_to;
    const int m_delayMs;
    const qint64 m_cutAfter;
    qint64 m_sent = 0;
    bool m_ended = false;
    QQueue<Piece> m_queue;
    QTimer m_timer;
};

class RelayServer : public QTcpServer {
public:
    RelayServer(quint16 target, const TcpRelay::Faults &faults, std::atomic<int> &count)
        : m_target(target), m_faults(faults), m_count(count)
    {
    }

    void cutAll()
    {
        for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
        m_sockets.clear();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *client = new QTcpSocket(this);
        // A descriptor that cannot be taken over leaves nothing behind and is not counted.
        if (!client->setSocketDescriptor(descriptor)) {
            delete client;
            return;
        }
        auto *upstream = new QTcpSocket(this);
        // Small requests and answers go on at once, as on a direct connection.
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(upstream, &QTcpSocket::connected, upstream,
            [upstream] { upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        // Only the client's direction has the byte limit; answers pass -1.
        new Pipe(this, client, upstream, m_faults.delayMs, m_faults.cutAfterClientBytes);
        new Pipe(this, upstream, client, m_faults.delayMs, -1);
        for (QTcpSocket *socket : { client, upstream })
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Kept for cutAll; entries of deleted sockets turn null and are skipped there.
        m_sockets << client << upstream;
        // Counted before the upstream connects, so a refused connection still counts.
        ++m_count;
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
    }

private:
    quint16 m_target;
    TcpRelay::Faults m_faults;
    std::atomic<int> &m_count;
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace

// Runs the relay's server with its own event loop; it lives and dies on it.
class TcpRelayThread : public QThread {
public:
    TcpRelayThread(quint16 target, const TcpRelay::Faults &faults) : target(target), faults(faults)
    {
    }

    const quint16 target;
    const TcpRelay::Faults faults;
    QSemaphore ready;
    // Atomic as well as handed over by ready: ThreadSanitizer does not see
    // the toolkit's semaphore.
    std::atomic<quint16> port { 0 };
    std::atomic<bool> listening { false };
    std::atomic<int> count { 0 };
    RelayServer *server = nullptr;

protected:
    void run() override
    {
        // Created and destroyed on this thread, where its sockets and pipes live.
        RelayServer relay(target, faults, count);
        listening = relay.listen(QHostAddress::LocalHost);
        port = relay.serverPort();
        // Valid only while exec runs.
        server = &relay;
        ready.release();
        if (listening)
            exec();
        server = nullptr;
    }
};

TcpRelay::TcpRelay(quint16 targetPort, const Faults &faults)
    : m_thread(std::make_unique<TcpRelayThread>(targetPort, faults))
{
    m_thread->start();
    // Blocks until run has stored the port and the listening state.
    m_thread->ready.acquire();
}

TcpRelay::~TcpRelay()
{
    // Ending exec lets run destroy the server on its own thread before wait returns.
    m_thread->quit();
    m_thread->wait();
}

bool TcpRelay::isListening() const
{
    return m_thread->listening;
}

quint16 TcpRelay::port() const
{
    return m_thread->port;
}

int TcpRelay::connections() const
{
    return m_thread->count;
}

void TcpRelay::cutAll()
{
    if (!m_thread->listening)
        return;
    RelayServer *server = m_thread->server;
    // Waits until cutAll has run on the relay thread; calling this from that thread would
    // deadlock.
    QMetaObject::invokeMethod(
        server, [server] { server->cutAll(); }, Qt::BlockingQueuedConnection);
}
