#include "areafinder.h"

AreaFinder::AreaFinder() : QObject(nullptr) { }

void AreaFinder::setImageSize(int width, int height)
{
    this->width = width;
    this->height = height;
}

void AreaFinder::setMicronsPerPix(float x, float y)
{
    umPerPixX = x;
    umPerPixY = y;
}

void AreaFinder::addCoord(int, int) { }

void AreaFinder::addLine(int, int, int, int) { }

float AreaFinder::calcArea()
{
    return 0.0f;
}

float AreaFinder::calcPerimeter()
{
    const float result = perimeter;
    perimeter = 0.0f;
    return result;
}

void AreaFinder::reset() { }

int AreaFinder::countInteriorPix(QList<int>)
{
    return 0;
}
