#pragma once

#include <QtGlobal>

#include <memory>

class TcpRelayThread;

/*!
    Passes every TCP connection made to a loopback port of its own on to
    another loopback port, byte for byte both ways, on a thread of its own,
    and counts them: a test sees how many connections the program opened
    while the program's own thread is busy with them. It can play a slow or
    a breaking network as well.
*/
class TcpRelay {
public:
    struct Faults {
        //! Every piece of data, either way, is held this long before it goes on.
        int delayMs = 0;
        //! A connection is closed, both ends, once the client has sent more
        //! bytes than this (-1: never); what it sent last is not passed on.
        qint64 cutAfterClientBytes = -1;
    };

    explicit TcpRelay(quint16 targetPort) : TcpRelay(targetPort, Faults()) { }
    TcpRelay(quint16 targetPort, const Faults &faults);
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
