#include "myhttp.h"

#include "progresssteps.h"
#include "replystorage.h"
#include "settings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProgressBar>

#include <climits>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int initialBufferSize = 256;
// Growth beyond the chunk, so a run of small chunks does not reallocate each time.
constexpr int growthSlack = 25;
// What the network layer may hold of a reply before the channel takes it,
// so a long body is not kept twice.
constexpr qint64 replyReadBufferSize = 1 << 20;

int clampToInt(qint64 value)
{
    return value > INT_MAX ? INT_MAX : int(value);
}

// Only a 2xx answer is the reply asked for: a redirect (never followed), an
// error page or anything without an HTTP status is a failed transfer.
bool answeredWithSuccess(const QNetworkReply *op)
{
    const QVariant status = op->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.toInt();
    return status.isValid() && code >= 200 && code <= 299;
}

} // namespace

MyHTTP::MyHTTP() : buffer(ReplyStorage::allocate(initialBufferSize))
{
    if (!buffer)
        bufferSize = 0;
    allocated = size_t(bufferSize);
}

MyHTTP::~MyHTTP()
{
    abandon();
    ReplyStorage::release(buffer, allocated);
}

QNetworkAccessManager *MyHTTP::manager()
{
    // One manager for every channel; it goes with the application object.
    static QPointer<QNetworkAccessManager> shared;
    if (!shared)
        shared = new QNetworkAccessManager(QCoreApplication::instance());
    return shared;
}

void MyHTTP::setHost(QString url)
{
    abandon();
    this->url = QUrl(url);
    hasHost = true;
}

void MyHTTP::setHost(const char *url)
{
    setHost(QString::fromLatin1(url));
}

void MyHTTP::setTask(QString task)
{
    this->task = task;
}

void MyHTTP::setIndex(int index)
{
    this->index = index;
}

void MyHTTP::get()
{
    if (!hasHost)
        return;
    abandon();
    bufferLength = 0;
    busyFlag = 1;
    start(url);
}

void MyHTTP::get(const char *location)
{
    if (!hasHost)
        return;
    abandon();
    busyFlag = 1;
    bufferLength = 0;
    start(url.resolved(QUrl(QString::fromLatin1(location))));
}

void MyHTTP::useProgressBar(QProgressBar *bar)
{
    progressBar = bar;
    barEnabled = bar ? 1 : 0;
}

char *MyHTTP::data()
{
    return buffer;
}

int MyHTTP::length()
{
    return bufferLength;
}

int MyHTTP::busy()
{
    return busyFlag;
}

int MyHTTP::success()
{
    return opState == Done ? 1 : 0;
}

void MyHTTP::releaseBuffer()
{
    bufferLength = 0;
    if (allocated <= size_t(initialBufferSize))
        return;
    ReplyStorage::release(buffer, allocated);
    buffer = ReplyStorage::allocate(initialBufferSize);
    bufferSize = buffer ? initialBufferSize : 0;
    allocated = size_t(bufferSize);
#ifdef __GLIBC__
    // The allocator keeps freed memory for later; give it back to the system.
    malloc_trim(0);
#endif
}

void MyHTTP::start(const QUrl &target)
{
    QNetworkRequest request(target);
    // A redirect is not followed: it ends the transfer as a failure.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A server that goes silent ends the transfer as a failure; one that keeps
    // sending, however slowly, is never cut.
    request.setTransferTimeout(Settings::transferInactivityTimeout() * 1000);
    QNetworkReply *op = manager()->get(request);
    op->setReadBufferSize(replyReadBufferSize);
    reply = op;
    received = 0;
    connect(op, &QNetworkReply::readyRead, this, &MyHTTP::readAvailable);
    connect(op, &QNetworkReply::downloadProgress, this, [this, op](qint64 done, qint64 total) {
        // An unknown total is reported as 0.
        updateProgress(clampToInt(done), clampToInt(qMax<qint64>(total, 0)), op);
    });
    connect(op, &QNetworkReply::finished, this, [this, op] { opComplete(op); });
}

void MyHTTP::abandon()
{
    if (!reply)
        return;
    QNetworkReply *op = reply;
    reply = nullptr;
    op->disconnect(this);
    op->abort();
    op->deleteLater();
}

void MyHTTP::readAvailable()
{
    // A receiver of done() may delete the channel while a chunk is handled.
    QPointer<MyHTTP> self(this);
    if (reply && reply->bytesAvailable() > 0 && !answeredWithSuccess(reply)) {
        // Not the reply asked for: its body is never gathered, however long,
        // and the transfer ends as a failure (see the end's test). Its bytes
        // are let go of rather than the reply aborted: the toolkit reports an
        // error status itself, and an abort would report a second error.
        reply->skip(reply->bytesAvailable());
        return;
    }
    while (self && reply && reply->bytesAvailable() > 0) {
        QNetworkReply *op = reply;
        const qint64 batch = op->bytesAvailable();
        if (!reserve(batch)) {
            // The reply no longer fits: the transfer ends as a failure rather
            // than with bytes missing.
            op->abort();
            return;
        }
        // Straight into the buffer's tail, without a copy on the way.
        const qint64 got = op->read(buffer + bufferLength, batch);
        if (got <= 0)
            return;
        received += got;
        bufferLength += int(got);
    }
}

bool MyHTTP::reserve(qint64 chunkSize)
{
    if (quint64(bufferLength) + quint64(chunkSize) + 1 <= quint64(bufferSize))
        return true;
    if (chunkSize > qint64(INT_MAX) - growthSlack - bufferSize)
        return false;
    // bufferSize grows by the chunk and 25 bytes; the memory behind it
    // (allocated) may run ahead, as the storage grows by doubling.
    const int grown = bufferSize + int(chunkSize) + growthSlack;
    if (!ReplyStorage::grow(&buffer, &allocated, size_t(bufferLength), size_t(grown)))
        return false;
    bufferSize = grown;
    return true;
}

void MyHTTP::getData(const QByteArray &chunk, QNetworkReply *op)
{
    if (!reserve(chunk.size())) {
        // The reply no longer fits: the transfer ends as a failure rather
        // than with bytes missing.
        if (op)
            op->abort();
        return;
    }
    std::memcpy(buffer + bufferLength, chunk.constData(), size_t(chunk.size()));
    bufferLength += int(chunk.size());
}

void MyHTTP::updateProgress(int done, int total, QNetworkReply *)
{
    if (barEnabled && progressBar) {
        if (totalSteps(progressBar) != total)
            setTotalSteps(progressBar, total);
        setProgress(progressBar, done);
    }
    emit progress(done, total);
}

bool MyHTTP::bodyComplete(QNetworkReply *op) const
{
    // The network layer may take a connection closed early for the end of
    // the body; the announced length tells. A compressed body is counted
    // after decompression, so its length says nothing here.
    const QVariant announced = op->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = op->rawHeader("Content-Encoding").trimmed().toLower();
    if (!announced.isValid() || (!encoding.isEmpty() && encoding != "identity"))
        return true;
    return received == announced.toLongLong();
}

void MyHTTP::opComplete(QNetworkReply *op)
{
    if (!op || op != reply)
        return;
    QPointer<MyHTTP> self(this);
    readAvailable();
    if (!self || op != reply)
        return;
    reply = nullptr;
    op->disconnect(this);
    op->deleteLater();

    busyFlag = 0;
    opState = op->error() == QNetworkReply::NoError && answeredWithSuccess(op) && bodyComplete(op)
        ? Done
        : Failed;
    const bool failed = opState == Failed;
    emit done(index);
    if (!self)
        return;
    emit done();
    if (!self)
        return;
    // Nothing takes the bytes of a failed transfer once its end is reported:
    // their memory goes back now, not at the next stored stack. A transfer
    // started meanwhile has nothing in the buffer yet.
    if (failed)
        releaseBuffer();
}
