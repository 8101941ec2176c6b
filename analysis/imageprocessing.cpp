#include "imageprocessing.h"

#include <QImage>

void processImage(QImage &image, const DisplaySettings &settings)
{
    Q_UNUSED(image);
    Q_UNUSED(settings);
}
