/*
 * Each connection buffers incoming bytes, splits off request heads at the blank line and handles
 * one request at a time. handle parses the head and combines the server's rule plan with the
 * router's answer. respond writes the status head, then either pumps the body as the socket drains
 * or sends it in timed pieces from slowTimer. While responding is true no further head is parsed.
 * endResponse clears that flag, releases the body and either closes the connection or resumes the
 * pending input.
 */
#include "standinconnection.h"

#include "standinserver.h"

#include <QList>
#include <QTcpSocket>

namespace {

// Enough queued in the socket to keep the loopback busy, little enough to
// stream a large body without holding it twice.
constexpr qint64 writeChunk = 1 << 20;
// With 1 MiB pieces and a 4 MiB cap, pump keeps at most about four pieces queued in the socket
// before it waits for the next bytesWritten.
constexpr qint64 writeQueueLimit = 4 << 20;
// A head that has not ended within this many bytes aborts the connection, rather than letting
// input grow without end.
constexpr int maxHeadSize = 64 * 1024;

// Any status not listed gets the generic phrase, so 418 goes out as "418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

StandinConnection::StandinConnection(QTcpSocket *socket, StandinServer *server)
    : QObject(server), socket(socket), server(server)
{
    // The socket becomes a child of this object, so it is deleted with it when disconnected
    // schedules deleteLater.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &StandinConnection::readRequests);
    connect(socket, &QTcpSocket::bytesWritten, this, &StandinConnection::pump);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(&slowTimer, &QTimer::timeout, this, &StandinConnection::slowPiece);
    // Bytes may have arrived before readyRead was connected, so they are read at once.
    readRequests();
}

void StandinConnection::readRequests()
{
    input += socket->readAll();
    // Stops as soon as a request is being answered, so pipelined requests wait in input until
    // endResponse resumes them; the four bytes of the blank line are dropped with each head.
    while (!responding) {
        const int end = input.indexOf("\r\n\r\n");
        if (end < 0) {
            if (input.size() > maxHeadSize)
                socket->abort();
            return;
        }
        const QByteArray head = input.left(end);
        input.remove(0, end + 4);
        handle(head);
    }
}

void StandinConnection::handle(const QByteArray &head)
{
    // Lines end in "\r\n", so each keeps a carriage return that trimmed removes.
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray requestLine = lines.first().trimmed();
    server->logRequest(QString::fromLatin1(requestLine));

    const QList<QByteArray> words = requestLine.split(' ');
    QByteArray host;
    // HTTP/1.0, or a request line without a version, closes the connection after the answer, as
    // does "Connection: close" below.
    closeAfter = words.size() < 3 || words.at(2) != "HTTP/1.1";
    for (const QByteArray &line : lines.mid(1)) {
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "host")
            host = value;
        else if (name == "connection" && value.toLower() == "close")
            closeAfter = true;
    }
    // Without a Host header, links the router builds point at this server's own loopback port.
    if (host.isEmpty())
        host = "127.0.0.1:" + QByteArray::number(server->port());

    responding = true;
    const QByteArray method = words.value(0);
    // A one-word request line gets 400 and any method other than GET or HEAD gets 405; both close
    // the connection.
    if (words.size() < 2 || (method != "GET" && method != "HEAD")) {
        closeAfter = true;
        respond(StandinAnswer::error(words.size() < 2 ? 400 : 405), StandinPlan(), false);
        return;
    }
    const QString target = QString::fromLatin1(words.at(1));
    const StandinPlan plan = StandinPlan::forTarget(server->rules(), target);
    // A positive plan status replaces the router's answer entirely, so a rule can fail a path
    // whose file exists.
    StandinAnswer answer = plan.status > 0
        ? StandinAnswer::error(plan.status)
        : server->router().answer(target, QString::fromLatin1(host));
    // A redirect sends the client back to what it asked for, as a server
    // caught in a loop does.
    if (plan.status >= 300 && plan.status <= 399)
        answer.location = words.at(1);
    const bool headOnly = method == "HEAD";
    // The lambda holds copies of answer and plan; while it waits, responding stays true, so newly
    // arrived bytes are only buffered.
    if (plan.delayMs > 0)
        QTimer::singleShot(plan.delayMs, this, [=] { respond(answer, plan, headOnly); });
    else
        respond(answer, plan, headOnly);
}

void StandinConnection::respond(const StandinAnswer &answer, const StandinPlan &plan, bool headOnly)
{
    memory = answer.body;
    body = memory.constData();
    bodySize = memory.size();
    file.close();
    // A file that cannot be opened becomes a 404, whose answer has no file path, so the recursion
    // stops after one step. If mapping fails, the whole file is read into memory instead.
    if (!answer.filePath.isEmpty()) {
        file.setFileName(answer.filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            respond(StandinAnswer::error(404), plan, headOnly);
            return;
        }
        bodySize = file.size();
        body = bodySize > 0 ? reinterpret_cast<const char *>(file.map(0, bodySize)) : nullptr;
        if (bodySize > 0 && !body) {
            memory = file.readAll();
            body = memory.constData();
            bodySize = memory.size();
        }
    }
    sent = 0;
    // For a 1000-byte body, cutAt 300 gives limit 300 and cutShort true, while cutAt -1 gives
    // 1000. HEAD sends no body bytes. Content-Length still states the full size, so a cut body
    // arrives short of it.
    limit = headOnly ? 0 : (plan.cutAt >= 0 ? qMin(plan.cutAt, bodySize) : bodySize);
    cutShort = limit < bodySize && !headOnly;
    paced = plan.slowChunk > 0 && !headOnly;
    // Chunked encoding applies only to a paced body; an unpaced one always carries Content-Length.
    chunked = plan.slowChunk > 0 && plan.chunked;
    chunkSize = plan.slowChunk;

    QByteArray header = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
        + reasonPhrase(answer.status) + "\r\nContent-Type: " + answer.contentType + "\r\n";
    if (!answer.location.isEmpty())
        header += "Location: " + answer.location + "\r\n";
    header += chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                      : "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    header += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    socket->write(header);

    // pump returns at once while paced is set, so bytesWritten cannot interleave writes with the
    // timed pieces.
    if (paced) {
        slowTimer.start(plan.slowIntervalMs);
        return;
    }
    pump();
}

void StandinConnection::writeBody(qint64 count)
{
    socket->write(body + sent, count);
    sent += count;
}

void StandinConnection::pump()
{
    if (!responding || paced)
        return;
    // Stops when the queue reaches its cap; the next bytesWritten calls pump again to continue.
    while (sent < limit && socket->bytesToWrite() < writeQueueLimit)
        writeBody(qMin(writeChunk, limit - sent));
    if (sent >= limit)
        endResponse();
}

void StandinConnection::slowPiece()
{
    // Each tick sends at most chunkSize bytes. In chunked mode each piece is framed by its
    // hexadecimal length, so 300 bytes go out as "12c\r\n", the bytes, then "\r\n".
    const qint64 count = qMin<qint64>(chunkSize, limit - sent);
    if (count > 0 && chunked)
        socket->write(QByteArray::number(count, 16) + "\r\n");
    if (count > 0)
        writeBody(count);
    if (count > 0 && chunked)
        socket->write("\r\n");
    if (sent < limit)
        return;
    slowTimer.stop();
    // The closing zero-length chunk is left out for a cut body, so the client sees a chunked body
    // that never ends before the connection drops.
    if (chunked && !cutShort)
        socket->write("0\r\n\r\n");
    endResponse();
}

void StandinConnection::endResponse()
{
    responding = false;
    file.close();
    memory.clear();
    body = nullptr;
    if (cutShort || closeAfter) {
        // A body cut short ends with the connection, as a dropped server's would.
        socket->disconnectFromHost();
        return;
    }
    // Bytes of a next request that came in during this response raise no new readyRead, so reading
    // is resumed from the event loop.
    if (!input.isEmpty())
        QTimer::singleShot(0, this, &StandinConnection::readRequests);
}
