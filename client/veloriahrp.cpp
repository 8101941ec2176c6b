#include "veloriahrp.h"

#include "slidefilepath.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

VeloriaHRP::VeloriaHRP(QWidget *parent, const char *name) : QWidget(parent)
{
    setObjectName(QLatin1String(name ? name : "VeloriaHRP"));
    connect(&jpeg, &MyWebJPEG::newImageAvailable, this, &VeloriaHRP::loadImage);
    connect(&newFidHttp, qOverload<>(&MyHTTP::done), this, &VeloriaHRP::loadStatus);
    connect(&oldFidHttp, qOverload<>(&MyHTTP::done), this, &VeloriaHRP::loadFiducials);
    connect(&goodListHttp, qOverload<>(&MyHTTP::done), this, &VeloriaHRP::getBadStack);
    connect(&badListHttp, qOverload<>(&MyHTTP::done), this, &VeloriaHRP::drawStack);
    slide = QStringLiteral("");
    dragging = newFiducials = imageLoaded = 0;
    mapping = SlideMapping();
    // The middle of the slide under the built-in mapping.
    location = inverseTransform(IntegerPair(Fiducials::imageWidth / 2, Fiducials::imageHeight / 2));
    setLocation(location);
}

VeloriaHRP::~VeloriaHRP() = default;

void VeloriaHRP::setHost(QString base)
{
    jpeg.setHost(base);
    newFidHttp.setHost(base);
    oldFidHttp.setHost(base);
}

void VeloriaHRP::slideChange(const QString &s)
{
    // Names from the server go into paths as one encoded segment; "." and
    // ".." name no file and would lead out of the folder, so nothing is fetched.
    QString imagePath = slideFilePath(QStringLiteral("whole_slides"), s);
    if (!imagePath.isEmpty()) {
        jpeg.setPath(imagePath);
        jpeg.get();
    }

    const QString scopeFile = Fiducials::scopePath(slidePathSegment(s), slidePathSegment(scope));
    qDebug().noquote() << scopeFile;
    newFidHttp.get(scopeFile.toLatin1().constData());
    slide = s;
}

void VeloriaHRP::setLocation(const CoordinateTriple &t)
{
    location = t;
    doPaint();
}

void VeloriaHRP::loadImage(const QImage &img)
{
    image = img;
    doPaint();
}

void VeloriaHRP::loadStatus()
{
    if (newFidHttp.success()) {
        newFiducials = 1;
        loadFiducials();
        return;
    }
    newFiducials = 0;
    qDebug().noquote() << "Failed to get new fiducials.\n";
    const QString plainFile = slideFilePath(QStringLiteral("fiducials"), slide);
    if (plainFile.isEmpty()) {
        // No plain file can be asked for: the built-in mapping holds.
        qDebug().noquote() << "Failed to get old fiducials.\n";
        mapping = SlideMapping();
        return;
    }
    plainFileSlide = slide;
    oldFidHttp.get(plainFile.toLatin1().constData());
    qDebug().noquote() << plainFile;
}

void VeloriaHRP::loadFiducials()
{
    // A plain file that comes after the next slide was asked for is that
    // earlier slide's: the mapping waits for the current slide's replies.
    if (newFiducials == 0 && plainFileSlide != slide)
        return;
    if (newFiducials == 0 && !oldFidHttp.success()) {
        qDebug().noquote() << "Failed to get old fiducials.\n";
        mapping = SlideMapping();
        return;
    }
    MyHTTP &source = newFiducials ? newFidHttp : oldFidHttp;
    mapping = Fiducials::read(source.data(), source.length(), fiducials);
}

IntegerPair VeloriaHRP::transform(const CoordinateTriple &t) const
{
    return mapping.toImage(t, width(), height());
}

CoordinateTriple VeloriaHRP::inverseTransform(const IntegerPair &p) const
{
    return mapping.toStage(p);
}

double VeloriaHRP::distance(IntegerPair a, IntegerPair b) const
{
    return Fiducials::distance(a, b);
}

double VeloriaHRP::slope(IntegerPair a, IntegerPair b) const
{
    return Fiducials::slope(a, b);
}

double VeloriaHRP::invSlope(IntegerPair a, IntegerPair b) const
{
    return Fiducials::invSlope(a, b);
}

void VeloriaHRP::doPaint()
{
    render();
    repaint();
}

namespace {

// A painter that starts as one on the widget would: its font and text colour.
void beginLikeWidget(QPainter &p, QImage &picture, const QWidget &widget)
{
    p.begin(&picture);
    p.setFont(widget.font());
    p.setPen(widget.palette().color(QPalette::WindowText));
}

bool fitPicture(QImage &picture, const QSize &size)
{
    if (picture.size() != size) {
        picture = QImage(size, QImage::Format_RGB32);
        picture.fill(Qt::gray);
    }
    return !picture.isNull();
}

} // namespace

void VeloriaHRP::render()
{
    holdsMessage = false;
    if (!fitPicture(picture, size()))
        return;
    const int w = width();
    const int h = height();
    QPainter p;
    beginLikeWidget(p, picture, *this);
    // While dragging the fill is left out: the window always lies on the
    // image band, and what the image does not cover keeps the last picture.
    if (!dragging)
        p.fillRect(0, 0, w, h, QBrush(Qt::gray));
    if (imageLoaded) {
        const IntegerPair centre = transform(location);
        p.drawImage(QPoint(0, 0), image, QRect(centre.first - w / 2, centre.second - h / 2, w, h));
        p.setPen(Qt::red);
        // A stroked ellipse covers one pixel more than its size each way.
        p.drawEllipse(w / 2 - 5, h / 2 - 5, 10 - 1, 10 - 1);
    } else {
        p.setPen(Qt::black);
        p.drawText(w / 2 - 40, h / 2, QStringLiteral("Null HiresPreview"));
    }
}

void VeloriaHRP::showMessage(const QString &text)
{
    if (!fitPicture(picture, size()))
        return;
    QPainter p;
    beginLikeWidget(p, picture, *this);
    p.fillRect(0, 0, width(), height(), QBrush(Qt::gray));
    p.drawText(width() / 2 - 100, height() / 2, text);
    p.end();
    holdsMessage = true;
    repaint();
}

void VeloriaHRP::paintEvent(QPaintEvent *)
{
    // Drawn afresh, so flags and a mapping changed without doPaint() show at
    // the next paint; a waiting message stays until the state is drawn again.
    if (!holdsMessage || picture.size() != size())
        render();
    QPainter p(this);
    p.drawImage(0, 0, picture);
}

void VeloriaHRP::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    pressPos = IntegerPair(at.x(), at.y());
    pressCentre = transform(location);
}

void VeloriaHRP::mouseMoveEvent(QMouseEvent *event)
{
    // Moves arrive only with a button held: mouse tracking stays off.
    dragging = 1;
    const QPoint at = event->position().toPoint();
    // The centre moves twice as far as the mouse, so the picture slides the
    // other way at twice the speed.
    const IntegerPair target(pressCentre.first + 2 * (at.x() - pressPos.first),
        pressCentre.second + 2 * (at.y() - pressPos.second));
    location = inverseTransform(target);
    doPaint();
}

void VeloriaHRP::mouseReleaseEvent(QMouseEvent *)
{
    dragging = 0;
}
