#include "tcprelay.h"

#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

namespace {

// Bytes arriving on from go out on to; to buffers them while it still connects.
void pass(QTcpSocket *from, QTcpSocket *to)
{
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
    QObject::connect(from, &QTcpSocket::disconnected, to, &QTcpSocket::disconnectFromHost);
    QObject::connect(from, &QTcpSocket::errorOccurred, to, &QTcpSocket::disconnectFromHost);
    QObject::connect(from, &QTcpSocket::disconnected, from, &QObject::deleteLater);
}

class RelayServer : public QTcpServer {
public:
    RelayServer(quint16 target, std::atomic<int> &count) : m_target(target), m_count(count) { }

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
        if (!client->setSocketDescriptor(descriptor)) {
            delete client;
            return;
        }
        auto *upstream = new QTcpSocket(this);
        // Small requests and answers go on at once, as on a direct connection.
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(upstream, &QTcpSocket::connected, upstream,
            [upstream] { upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
        pass(client, upstream);
        pass(upstream, client);
        m_sockets << client << upstream;
        ++m_count;
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
    }

private:
    quint16 m_target;
    std::atomic<int> &m_count;
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace

// Runs the relay's server with its own event loop; it lives and dies on it.
class TcpRelayThread : public QThread {
public:
    explicit TcpRelayThread(quint16 target) : target(target) { }

    const quint16 target;
    QSemaphore ready;
    quint16 port = 0;
    bool listening = false;
    std::atomic<int> count { 0 };
    RelayServer *server = nullptr;

protected:
    void run() override
    {
        RelayServer relay(target, count);
        listening = relay.listen(QHostAddress::LocalHost);
        port = relay.serverPort();
        server = &relay;
        ready.release();
        if (listening)
            exec();
        server = nullptr;
    }
};

TcpRelay::TcpRelay(quint16 targetPort) : m_thread(std::make_unique<TcpRelayThread>(targetPort))
{
    m_thread->start();
    m_thread->ready.acquire();
}

TcpRelay::~TcpRelay()
{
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
    QMetaObject::invokeMethod(
        server, [server] { server->cutAll(); }, Qt::BlockingQueuedConnection);
}
