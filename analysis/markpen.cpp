#include "markpen.h"

#include <QImage>

#include <algorithm>

QColor markPenColor(const QString &penName, const QImage &image, const QPoint &pos)
{
    if (penName == QLatin1String("inverse")) {
        if (image.isNull())
            return QColor(Qt::black);
        const int x = std::clamp(pos.x(), 0, image.width() - 1);
        const int y = std::clamp(pos.y(), 0, image.height() - 1);
        const QRgb pixel = image.pixel(x, y);
        return QColor(255 - qRed(pixel), 255 - qGreen(pixel), 255 - qBlue(pixel));
    }
    // Pure green, as the named colour was on X11 (the SVG "green" is half as bright).
    if (penName == QLatin1String("green"))
        return QColor(Qt::green);
    if (penName == QLatin1String("red"))
        return QColor(Qt::red);
    if (penName == QLatin1String("white"))
        return QColor(Qt::white);
    return QColor(penName);
}
