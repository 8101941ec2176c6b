#include "areafinder.h"

#include <algorithm>
#include <cmath>

namespace {

int clampToBound(int value, int bound)
{
    // The upper bound first, then negatives to 0: a bound of -1 (an empty
    // size) still ends at 0.
    if (value > bound)
        value = bound;
    if (value < 0)
        value = 0;
    return value;
}

// Skips to the last element of the boundary run that starts at i.
int endOfRun(const QList<int> &row, int i)
{
    const int n = row.size();
    while (i + 1 < n && row[i + 1] == row[i] + 1)
        ++i;
    return i;
}

} // namespace

AreaFinder::AreaFinder() : QObject(nullptr) { }

void AreaFinder::setImageSize(int width, int height)
{
    this->width = width;
    // The row table is fixed; scanning past it would leave the buffer.
    this->height = std::min(height, maxRows);
}

void AreaFinder::setMicronsPerPix(float x, float y)
{
    umPerPixX = x;
    umPerPixY = y;
}

void AreaFinder::addCoord(int x, int y)
{
    // Rows outside the table belong to no outline the widget can draw.
    if (y < 0 || y >= maxRows)
        return;
    QList<int> &row = rows[y];
    if (!row.contains(x))
        row.append(x);
}

void AreaFinder::addLine(int x1, int y1, int x2, int y2)
{
    x1 = clampToBound(x1, width - 1);
    x2 = clampToBound(x2, width - 1);
    y1 = clampToBound(y1, height - 1);
    y2 = clampToBound(y2, height - 1);

    addCoord(x1, y1);
    addCoord(x2, y2);

    if (x1 == x2)
        addVertical(x1, y1, y2);
    else
        addSloped(x1, y1, x2, y2);
}

void AreaFinder::addVertical(int x, int y1, int y2)
{
    if (y1 == y2)
        return;
    const int lo = std::min(y1, y2);
    const int hi = std::max(y1, y2);
    perimeter += float(hi - lo) * umPerPixY;
    for (int y = lo; y < hi; ++y)
        addCoord(x, y);
}

void AreaFinder::addSloped(int x1, int y1, int x2, int y2)
{
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const float squaredLength
        = float(dx * dx) * umPerPixX * umPerPixX + float(dy * dy) * umPerPixY * umPerPixY;
    perimeter = float(perimeter + std::sqrt(double(squaredLength)));

    // The far end point of the stepped axis is left out: both end points are
    // already recorded.
    const float slope = float(dy) / float(dx);
    const float intercept = float(y2) - slope * float(x2);
    if (std::abs(dy) > std::abs(dx)) {
        for (int y = std::min(y1, y2); y < std::max(y1, y2); ++y)
            addCoord(int((float(y) - intercept) / slope), y);
    } else {
        for (int x = std::min(x1, x2); x < std::max(x1, x2); ++x)
            addCoord(x, int(slope * float(x) + intercept));
    }
}

float AreaFinder::calcArea()
{
    float sum = 0.0f;
    for (int y = 0; y < height; ++y) {
        QList<int> &row = rows[y];
        if (row.isEmpty())
            continue;
        std::sort(row.begin(), row.end());
        sum += float(countInteriorPix(row));
    }
    return sum * (umPerPixX * umPerPixY);
}

float AreaFinder::calcPerimeter()
{
    const float result = perimeter;
    perimeter = 0.0f;
    return result;
}

void AreaFinder::reset()
{
    for (int y = 0; y < height; ++y)
        rows[y].clear();
    perimeter = 0.0f;
}

int AreaFinder::countInteriorPix(QList<int> row)
{
    // Boundary runs pair up left to right; each pair encloses the pixels from
    // the end of its left run up to the start of its right run.
    const int n = row.size();
    if (n < 2)
        return 0;
    int count = 0;
    int i = 0;
    do {
        i = endOfRun(row, i);
        if (i == n - 1)
            break;
        count += row[i + 1] - row[i];
        i = endOfRun(row, i + 1);
        if (i < n - 1)
            ++i;
    } while (i < n - 1);
    return count;
}
