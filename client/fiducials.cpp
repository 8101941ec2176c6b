/*
 * Maps between stage positions and pixels of a slide's whole-slide image, using four reference
 * points read from a fiducials file. read() scans up to ten values, and fromPoints() averages
 * opposite sides into two spans and their slopes into one angle. The resulting SlideMapping
 * converts both ways: toImage() scales, rotates, shifts by P1 and clamps, while toStage() undoes
 * the shift, rotation and scale without clamping.
 */
#include "fiducials.h"

#include "stackfile_scan.h"

#include <QtGlobal>

#include <climits>
#include <cmath>

namespace {

// Truncation toward zero that stays defined for any double: a mapping read
// from outside bytes may be far out of range.
qint64 truncated(double value)
{
    // NaN gives 0, and anything past the int range gives its nearest end, so the final cast never
    // meets an unrepresentable value.
    if (std::isnan(value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return qint64(value);
}

// Each step of the mapping rounds to single precision. The rounding goes
// through memory: GCC's vectoriser drops some of these roundings at -O2.
float single(double value)
{
    const volatile float rounded = float(value);
    return rounded;
}

bool usable(const SlideMapping &m)
{
    // A span of zero or an undefined angle cannot place anything; a zero
    // slide size would divide by zero.
    return m.spanX > 0 && m.spanY > 0 && std::isfinite(m.angle) && std::isfinite(m.spanX)
        && std::isfinite(m.spanY) && std::isfinite(m.slideWidth) && std::isfinite(m.slideHeight)
        && m.slideWidth != 0 && m.slideHeight != 0;
}

} // namespace

IntegerPair SlideMapping::toImage(const CoordinateTriple &t, int width, int height) const
{
    // With the default mapping, x = 10000 gives 1 * (3060 / 75.67), about 40.4 pixels.
    const float x = single(double(t.x) / 10000.0 * (spanX / double(slideWidth)));
    const float y = single(double(t.y) / 10000.0 * (spanY / double(slideHeight)));
    // Rotating by -angle here undoes the rotation by angle that toStage() applies.
    const double c = std::cos(-angle);
    const double s = std::sin(-angle);
    qint64 px = truncated(double(x) * c + double(y) * s);
    qint64 py = truncated(double(y) * c - double(x) * s);
    // P1 is the pixel of stage (0, 0), so the rotated offset is added to it.
    px += truncated(originX);
    py += truncated(originY);

    // With a window 200 pixels wide, px is held between 100 and 3060 - 100 = 2960.
    const int halfW = width / 2;
    const int halfH = height / 2;
    if (px < halfW)
        px = halfW;
    if (py < halfH)
        py = halfH;
    if (px > Fiducials::imageWidth - halfW)
        px = Fiducials::imageWidth - halfW;
    if (py > Fiducials::imageHeight - halfH)
        py = Fiducials::imageHeight - halfH;
    return IntegerPair(int(px), int(py));
}

CoordinateTriple SlideMapping::toStage(const IntegerPair &p) const
{
    // The offset from P1 is rotated by angle and scaled from pixels back to stage units,
    // multiplying by 10000 where toImage() divides.
    const float dx = single(double(p.first) - originX);
    const float dy = single(double(p.second) - originY);
    const float rx = single(double(dx) * std::cos(angle) + double(dy) * std::sin(angle));
    const float ry = single(double(dy) * std::cos(angle) - double(dx) * std::sin(angle));
    CoordinateTriple t;
    t.x = single(double(rx) * (double(slideWidth) / spanX) * 10000.0);
    t.y = single(double(ry) * (double(slideHeight) / spanY) * 10000.0);
    t.z = 0;
    return t;
}

namespace Fiducials {

QString scopePath(const QString &slide, const QString &scope)
{
    return QStringLiteral("/fiducials/") + slide + QLatin1Char('.') + scope
        + QStringLiteral(".new");
}

QString plainPath(const QString &slide)
{
    return QStringLiteral("/fiducials/") + slide;
}

int scan(
    const char *data, int length, IntegerPair (&points)[4], float *slideWidth, float *slideHeight)
{
    // A negative length reads as empty, and the integers fill in order P1.x, P1.y up to P4.y, so
    // the count returned tells which targets were written.
    StackFile::ScanCursor cursor(data, data + qMax(length, 0));
    int *const integers[8]
        = { &points[0].first, &points[0].second, &points[1].first, &points[1].second,
              &points[2].first, &points[2].second, &points[3].first, &points[3].second };
    int count = 0;
    for (int *target : integers) {
        if (!cursor.readInt(target))
            return count;
        ++count;
    }
    for (float *target : { slideWidth, slideHeight }) {
        if (!cursor.readFloat(target))
            return count;
        ++count;
    }
    return count;
}

SlideMapping read(const char *data, int length, IntegerPair (&points)[4])
{
    const SlideMapping defaults;
    float width = defaults.slideWidth;
    float height = defaults.slideHeight;
    // A partial size (only the width read) is dropped too, so width and height always come from
    // the same source.
    if (scan(data, length, points, &width, &height) < 10) {
        width = defaults.slideWidth;
        height = defaults.slideHeight;
    }
    return fromPoints(points, width, height);
}

SlideMapping fromPoints(const IntegerPair (&points)[4], float slideWidth, float slideHeight)
{
    const IntegerPair &p1 = points[0];
    const IntegerPair &p2 = points[1];
    const IntegerPair &p3 = points[2];
    const IntegerPair &p4 = points[3];
    SlideMapping m;
    m.slideWidth = slideWidth;
    m.slideHeight = slideHeight;
    m.spanX = (distance(p1, p2) + distance(p3, p4)) * 0.5;
    m.spanY = (distance(p1, p3) + distance(p2, p4)) * 0.5;
    m.originX = p1.first;
    m.originY = p1.second;
    // The angle is the mean of two means: the slopes of the two sides along x and the inverse
    // slopes of the two sides along y. For example, slopes 0.02 and 0.04 with inverse slopes 0.01
    // and 0.03 give (0.03 + 0.02) / 2 = 0.025.
    m.angle = ((slope(p1, p2) + slope(p3, p4)) * 0.5 + (invSlope(p1, p3) + invSlope(p2, p4)) * 0.5)
        * 0.5;
    // Coinciding points give a zero span and a NaN angle, so usable() makes them fall back to the
    // default mapping.
    return usable(m) ? m : SlideMapping();
}

double distance(IntegerPair a, IntegerPair b)
{
    // In double rather than int: the points come from outside and their
    // squares may not fit 32 bits.
    const double dx = double(a.first) - double(b.first);
    const double dy = double(a.second) - double(b.second);
    return std::sqrt(dx * dx + dy * dy);
}

double slope(IntegerPair a, IntegerPair b)
{
    // A vertical side divides by zero; atan of the infinity gives plus or minus pi/2, while equal
    // points give 0/0 and a NaN.
    return std::atan((double(b.second) - double(a.second)) / (double(b.first) - double(a.first)));
}

double invSlope(IntegerPair a, IntegerPair b)
{
    return std::atan(-(double(b.first) - double(a.first)) / (double(b.second) - double(a.second)));
}

} // namespace Fiducials
