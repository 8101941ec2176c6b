// Marks: the mouse strokes, their labels and measurements, the pens and the
// clearing of marks.
#include "veloriastack.h"

#include "depthwindow.h"
#include "imagememory.h"
#include "markpen.h"
#include "markstatentry.h"
#include "plainmessage.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QPoint toPoint(const IntegerPair &pair)
{
    return QPoint(pair.first, pair.second);
}

IntegerPair toPair(const QPoint &point)
{
    return IntegerPair(point.x(), point.y());
}

} // namespace

bool VeloriaStack::inCBoxMode() const
{
    return keyChar == 'c' && cboxShown == 1;
}

QColor VeloriaStack::penAt(const QPoint &pos) const
{
    return markPenColor(penColor, images[currentIndex], pos);
}

void VeloriaStack::drawLineOnLayer(const QColor &color, const QLine &line)
{
    // The load may have made another image current since the stroke began.
    if (!ImageMemory::makeWritable(markLayers[currentIndex]))
        return;
    QPainter p(&markLayers[currentIndex]);
    p.setPen(QPen(color));
    p.drawLine(line);
    inkRects[currentIndex] |= QRect(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1);
}

void VeloriaStack::drawLabelOnLayer(
    const QColor &color, const QPoint &baseline, const QString &label)
{
    if (!ImageMemory::makeWritable(markLayers[currentIndex]))
        return;
    QPainter p(&markLayers[currentIndex]);
    p.setPen(QPen(color));
    p.drawText(baseline, label);
    // Antialiased glyph edges may reach a little past the metrics.
    inkRects[currentIndex]
        |= p.fontMetrics().boundingRect(label).translated(baseline).adjusted(-4, -4, 4, 4);
}

// A layer gets pixels of its own when it is first drawn on; a stroke that
// finds no memory for them is refused as a whole, and the user told.
bool VeloriaStack::layerTakesStroke()
{
    QImage &layer = markLayers[currentIndex];
    if (layer.isNull() || ImageMemory::makeWritable(layer))
        return true;
    showPlainMessage(this, QMessageBox::Warning, tr("Mark not made"),
        tr("There is not enough memory for a mark on this image."));
    return false;
}

void VeloriaStack::mousePressEvent(QMouseEvent *e)
{
    if (!hasCurrentImage() || inCBoxMode())
        return;
    strokeRefused = !layerTakesStroke();
    if (strokeRefused)
        return;
    const QPoint pos = e->position().toPoint();
    strokeStart = lastPoint = toPair(pos);
    areaFinder.addCoord(pos.x(), pos.y());
}

void VeloriaStack::mouseMoveEvent(QMouseEvent *e)
{
    if (!hasCurrentImage() || countingMode != 1 || inCBoxMode() || strokeRefused)
        return;
    const QPoint pos = e->position().toPoint();
    const QLine line(toPoint(lastPoint), pos);
    drawLineOnLayer(penAt(pos), line);
    areaFinder.addLine(lastPoint.first, lastPoint.second, pos.x(), pos.y());
    // The coloured line shows once the image is rebuilt; until then the user
    // sees a black trace.
    strokeTrace.append(line);
    repaint(QRect(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1));
    lastPoint = toPair(pos);
}

void VeloriaStack::mouseReleaseEvent(QMouseEvent *e)
{
    if (!hasCurrentImage())
        return;
    const QPoint pos = e->position().toPoint();
    if (inCBoxMode())
        moveCBox(pos);
    else if (!strokeRefused)
        finishMark(pos);
}

void VeloriaStack::moveCBox(const QPoint &pos)
{
    cboxCenter = toPair(pos);
    markCount = 0;
    emit countChanged(0);
    setAllDirty();
    // Counts made against the old box no longer mean anything.
    clearMarks();
}

void VeloriaStack::finishMark(const QPoint &pos)
{
    const QColor color = penAt(pos);
    const int image = currentIndex;
    const int number = ++marksPerImage[image];
    const QPoint start = toPoint(strokeStart);
    if (connectEnds == 1) {
        drawLineOnLayer(color, QLine(pos, start));
        areaFinder.addLine(start.x(), start.y(), pos.x(), pos.y());
        if (countingMode == 1) {
            const float area = areaFinder.calcArea();
            const float perimeter = areaFinder.calcPerimeter();
            insertStatEntry(statList, markStatEntry(image, number, area, perimeter));
            emit sendStatList(statList);
        }
    }
    // Each stroke is measured on its own, closed or not.
    areaFinder.reset();
    drawLabelOnLayer(color, start, markLabel(image, number));
    markCount += 1;
    emit countChanged(markCount);
    const DepthWindow window = depthWindow(image, depthOfField, int(images.size()));
    for (int k = window.first; k <= window.last; ++k) {
        dirty[k] = true;
        marksWithin[k] = true;
    }
    doPaint();
}

void VeloriaStack::clearMarks()
{
    statList.clear();
    const int count = int(images.size());
    for (int k = 0; k < count; ++k) {
        if (!marksWithin[k])
            continue;
        markLayers[k] = blankLayer();
        displayPixmaps[k] = blankLayer();
        inkRects[k] = QRegion();
        dirty[k] = true;
        marksWithin[k] = false;
        marksPerImage[k] = 0;
        // A clean buffer may show this layer through its own depth window
        // (after the depth grew since the mark); it must not keep showing it.
        const DepthWindow window = depthWindow(k, depthOfField, count);
        for (int j = window.first; j <= window.last; ++j)
            dirty[j] = true;
    }
    markCount = 0;
    doPaint();
}

void VeloriaStack::setPenColor(int index)
{
    static const char *const names[] = { "white", "inverse", "red", "green" };
    if (index >= 0 && index < 4)
        penColor = QLatin1String(names[index]);
}

void VeloriaStack::setConnectEnds(bool on)
{
    connectEnds = on ? 1 : 0;
}

void VeloriaStack::setPixRes(float x, float y)
{
    areaFinder.setMicronsPerPix(x, y);
}
