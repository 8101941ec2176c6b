#include "previewgeometry.h"

#include <cmath>

namespace PreviewGeometry {

namespace {

// Far outside any widget, yet far enough inside int that the marker's
// corners can be reckoned from it without overflow.
constexpr double farOff = 1 << 24;

int truncateToPixel(double value)
{
    // Stage positions come from the server's stack lines; converting a
    // value outside int (or no number at all) would be undefined.
    if (std::isnan(value))
        return int(-farOff);
    if (value > farOff)
        return int(farOff);
    if (value < -farOff)
        return int(-farOff);
    return int(value);
}

float toStage(int pixel, double slideSize, int size)
{
    if (size <= 0)
        return 0;
    return float((pixel * (slideSize / size)) * stageUnitsPerMm);
}

} // namespace

IntegerPair stageToPixel(const CoordinateTriple &t, int width, int height)
{
    return IntegerPair(truncateToPixel((t.x / stageUnitsPerMm) * (width / slideWidth)),
        truncateToPixel((t.y / stageUnitsPerMm) * (height / slideHeight)));
}

CoordinateTriple pixelToStage(const IntegerPair &p, int width, int height)
{
    CoordinateTriple t;
    t.x = toStage(p.first, slideWidth, width);
    t.y = toStage(p.second, slideHeight, height);
    return t;
}

QRect markerRect(const IntegerPair &p)
{
    return QRect(p.first - 7, p.second - 5, 15, 10);
}

} // namespace PreviewGeometry
