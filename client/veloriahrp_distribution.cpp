// Where the stacks of a job or case lie on the whole-slide image: the stack
// position list and the bad stack list, burnt into the image as dots.

#include "veloriahrp.h"

#include "serverrequests.h"
#include "settings.h"
#include "stackpositions.h"

#include <QPainter>

namespace {

// The lists come from the default server host, not the server field.
QString listHost()
{
    return Settings::defaultServerHost();
}

void drawDots(QPainter &p, const QVector<IntegerPair> &dots, Qt::GlobalColor colour)
{
    p.setPen(colour);
    // A stroked ellipse covers one pixel more than its size each way: this
    // one covers 2 by 2 pixels from its corner.
    for (const IntegerPair &dot : dots)
        p.drawEllipse(dot.first, dot.second, 2 - 1, 2 - 1);
}

} // namespace

void VeloriaHRP::getGoodStack(QString mode, QString key)
{
    listMode = mode;
    listKey = key;
    showMessage(QStringLiteral("Connecting to server, please wait ..."));
    if (const std::optional<ListMode> known = listModeOf(listMode)) {
        goodListHttp.setHost(ServerRequest::stackPositionListUrl(listHost(), *known, listKey));
        goodListHttp.get();
    }
}

QVector<IntegerPair> VeloriaHRP::readPositions(MyHTTP &channel) const
{
    QVector<IntegerPair> pixels;
    for (const CoordinateTriple &position : StackPositions::read(channel.data(), channel.length()))
        pixels.append(transform(position));
    return pixels;
}

void VeloriaHRP::getBadStack()
{
    if (!goodListHttp.success())
        return;
    goodStacks = readPositions(goodListHttp);
    const std::optional<ListMode> known = listModeOf(listMode);
    if (!known)
        return;
    badListHttp.setHost(ServerRequest::badStackListUrl(listHost(), *known, listKey));
    badListHttp.get();
}

void VeloriaHRP::drawStack()
{
    if (!badListHttp.success())
        return;
    badStacks = readPositions(badListHttp);
    // Without an image there is nothing to draw the dots into.
    if (!image.isNull()) {
        QImage canvas = image.convertToFormat(QImage::Format_RGB32);
        QPainter p(&canvas);
        drawDots(p, goodStacks, Qt::red);
        drawDots(p, badStacks, Qt::green);
        p.end();
        image = canvas;
    }
    imageLoaded = 1;
    doPaint();
}
