#include "veloriapreview.h"

#include "previewgeometry.h"
#include "slidefilepath.h"

#include <QPaintEvent>
#include <QPainter>

VeloriaPreview::VeloriaPreview(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QLatin1String(name ? name : "VeloriaPreview"));
    connect(&jpeg, &MyWebJPEG::newImageAvailable, this, &VeloriaPreview::loadImage);
    slide = QStringLiteral("");
    const IntegerPair centre(width() / 2, height() / 2);
    destination = inverseTransform(centre);
    markerVisible = imageLoaded = 0;
}

void VeloriaPreview::setHost(QString url)
{
    jpeg.setHost(url);
}

void VeloriaPreview::slideChange(const QString &s)
{
    QString path = slideFilePath(QStringLiteral("small_slides"), s);
    if (!path.isEmpty()) {
        jpeg.setPath(path);
        jpeg.get();
    }
    slide = s;
}

void VeloriaPreview::setDestination(const CoordinateTriple &t)
{
    destination = t;
    doPaint();
}

void VeloriaPreview::loadImage(const QImage &img)
{
    image = img;
    doPaint();
}

IntegerPair VeloriaPreview::transform(const CoordinateTriple &t) const
{
    return PreviewGeometry::stageToPixel(t, width(), height());
}

CoordinateTriple VeloriaPreview::inverseTransform(const IntegerPair &p) const
{
    return PreviewGeometry::pixelToStage(p, width(), height());
}

void VeloriaPreview::render()
{
    const int w = width();
    const int h = height();
    if (picture.size() != size())
        picture = QImage(size(), QImage::Format_RGB32);
    if (picture.isNull())
        return;
    QPainter p(&picture);
    p.fillRect(0, 0, w, h, QBrush(Qt::gray));
    // The font and pen a painter on the widget itself would start with.
    p.setFont(font());
    p.setPen(QPen(palette().brush(foregroundRole()), 1));
    p.drawText(w / 2 - 30, h / 2, QStringLiteral("Null Preview"));
    if (!imageLoaded)
        return;
    p.drawImage(QRect(0, 0, w, h), image);
    if (!markerVisible)
        return;
    // Four one-pixel strips rather than a stroked rectangle: a stroke that
    // runs off the picture can lose its corner pixel to the clipping.
    const QRect marker = PreviewGeometry::markerRect(transform(destination));
    p.fillRect(marker.left(), marker.top(), marker.width(), 1, Qt::red);
    p.fillRect(marker.left(), marker.bottom(), marker.width(), 1, Qt::red);
    p.fillRect(marker.left(), marker.top(), 1, marker.height(), Qt::red);
    p.fillRect(marker.right(), marker.top(), 1, marker.height(), Qt::red);
}

void VeloriaPreview::doPaint()
{
    render();
    repaint();
}

void VeloriaPreview::paintEvent(QPaintEvent *)
{
    // Drawn afresh each time, so flags set without doPaint() show on the
    // next expose as they always have.
    render();
    QPainter p(this);
    p.drawImage(0, 0, picture);
}

void VeloriaPreview::mousePressEvent(QMouseEvent *) { }

void VeloriaPreview::mouseMoveEvent(QMouseEvent *) { }
