#pragma once

#include "coordinatetriple.h"
#include "integerpair.h"

#include <QString>

/*!
    How stage positions lie on a slide's whole-slide image: the image pixel
    of stage position (0, 0), the rotation of the slide in the image, and how
    many image pixels the slide's width and height cover. The defaults take
    the slide as filling the whole 3060 by 2036 image, unrotated.
*/
struct SlideMapping {
    double angle = 0; // radians
    double spanX = 3060;
    double spanY = 2036;
    float slideWidth = 75.67f; // millimetres
    float slideHeight = 50.325f;
    double originX = 0;
    double originY = 0;

    /*!
        Stage position to image pixel, clamped so that a window of
        \a width by \a height pixels centred on it lies inside the image.
    */
    IntegerPair toImage(const CoordinateTriple &t, int width, int height) const;
    //! Image pixel to stage position, unclamped; z is 0.
    CoordinateTriple toStage(const IntegerPair &p) const;
};

namespace Fiducials {

// The size the whole-slide images are taken to have, whatever they decode to.
constexpr int imageWidth = 3060;
constexpr int imageHeight = 2036;

// Server paths of a slide's fiducials file: the one the slide's scope was
// calibrated with, and the slide's plain one.
QString scopePath(const QString &slide, const QString &scope);
QString plainPath(const QString &slide);

/*!
    Scans a fiducials file, \a length bytes at \a data (a zero byte ends it):
    the x and y of the four reference points P1..P4 as integers (decimal,
    "0x" hexadecimal or leading-0 octal), then the slide's width and height
    in millimetres. The scan stops at the first value it cannot read; what
    was not read keeps its previous contents. Returns how many values were
    read, 0 to 10.
*/
int scan(
    const char *data, int length, IntegerPair (&points)[4], float *slideWidth, float *slideHeight);

/*!
    The mapping from a fiducials file: P1 is the image pixel of stage
    (0, 0), P2 the corner along the stage's x axis, P3 along its y axis, P4
    the opposite one. A file without the slide size takes the default size.
    The points are written back to \a points as scanned.
*/
SlideMapping read(const char *data, int length, IntegerPair (&points)[4]);

//! The mapping from four points and a slide size; the default mapping when
//! the points or the size leave it nothing to map with.
SlideMapping fromPoints(const IntegerPair (&points)[4], float slideWidth, float slideHeight);

double distance(IntegerPair a, IntegerPair b);
// The turn of the line a to b from the x axis, for the sides along the
// slide's width; invSlope() its turn from the y axis, for the sides along
// its height.
double slope(IntegerPair a, IntegerPair b);
double invSlope(IntegerPair a, IntegerPair b);

} // namespace Fiducials
