#include "mywebjpeg.h"

#include "myhttp.h"

MyWebJPEG::MyWebJPEG() : http(new MyHTTP)
{
    connect(http, qOverload<>(&MyHTTP::done), this, &MyWebJPEG::dataReady);
}

MyWebJPEG::~MyWebJPEG()
{
    delete http;
}

void MyWebJPEG::setHost(const char *url)
{
    host = QString::fromLatin1(url);
    http->setHost(url);
}

void MyWebJPEG::setHost(QString &url)
{
    http->setHost(url);
}

void MyWebJPEG::setPath(const char *p)
{
    path = QString::fromLatin1(p);
}

void MyWebJPEG::setPath(QString &p)
{
    path = p;
}

void MyWebJPEG::get()
{
    // A fetch still running is abandoned by the channel: only the newest
    // brings an image.
    http->get(path.toLatin1().constData());
}

void MyWebJPEG::dataReady()
{
    if (!http->success())
        return;
    // A reply that is no JPEG leaves the previous image, which is sent
    // again; loading straight into image would clear it on failure.
    QImage decoded;
    if (decoded.loadFromData(reinterpret_cast<const uchar *>(http->data()), http->length(), "JPEG"))
        image = decoded;
    emit newImageAvailable(image);
}
