/*
 * Draws synthetic microscope frames and converts them to and from JPEG. cameraFrame seeds a fixed
 * generator on each call, so the 60 blobs get the same centres, sizes and sharp depths at every
 * depth; the noise generator is seeded with the depth, so the grain differs between frames. The
 * draws from where must keep their order (x, y, depth, radius), or every blob changes.
 */
#include "cameraframes.h"

#include "stackfilewriter.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <random>

QImage cameraFrame(int depth, int depths)
{
    std::mt19937 random(1234); // the same cells at every depth
    std::uniform_real_distribution<float> where(0.0f, 1.0f);
    QImage image(cameraFrameWidth, cameraFrameHeight, QImage::Format_RGB32);
    image.fill(qRgb(226, 214, 222));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int blob = 0; blob < 60; ++blob) {
        const QPointF centre(where(random) * cameraFrameWidth, where(random) * cameraFrameHeight);
        // Each blob is sharpest at a random depth in [0, depths). It widens by one unit per eight
        // depths away and fades to match: sixteen depths away, focus is 3, the radius triples and
        // alpha drops to 220 / 3 = 73.
        const float focus = 1.0f + std::abs(float(depth) - where(random) * float(depths)) / 8.0f;
        const qreal radius = (8.0 + 20.0 * where(random)) * focus;
        QRadialGradient gradient(centre, radius);
        gradient.setColorAt(0.0, QColor(120, 60, 140, int(220 / focus)));
        gradient.setColorAt(1.0, QColor(120, 60, 140, 0));
        painter.setBrush(gradient);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.end();
    std::mt19937 grain { unsigned(depth) };
    std::normal_distribution<float> noise(0.0f, 7.5f);
    for (int y = 0; y < cameraFrameHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < cameraFrameWidth; ++x) {
            const int n = int(noise(grain));
            line[x] = qRgb(qBound(0, qRed(line[x]) + n, 255), qBound(0, qGreen(line[x]) + n, 255),
                qBound(0, qBlue(line[x]) + n, 255));
        }
    }
    return image;
}

QByteArray cameraFrameJpeg(int depth, int depths)
{
    return encodeJpeg(cameraFrame(depth, depths), 90);
}

QImage decodeJpeg(const QByteArray &jpeg)
{
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar *>(jpeg.constData()), int(jpeg.size()), "JPEG");
    return image;
}
