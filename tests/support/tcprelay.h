#pragma once

#include <QtGlobal>

#include <memory>

class TcpRelayThread;

/*!
    Passes every TCP connection made to a loopback port of its own on to
    another loopback port, byte for byte both ways, on a thread of its own,
    and counts them: a test sees how many connections the program opened
    while the program's own thread is busy with them.
*/
class TcpRelay {
public:
    explicit TcpRelay(quint16 targetPort);
    ~TcpRelay();

    bool isListening() const;
    quint16 port() const;
    //! Connections accepted so far.
    int connections() const;
    //! Closes every connection passed on so far, both ends, as a network
    //! failure would; later connections are passed on again.
    void cutAll();

private:
    std::unique_ptr<TcpRelayThread> m_thread;
};
