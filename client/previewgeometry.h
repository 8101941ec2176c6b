#pragma once

#include "coordinatetriple.h"
#include "integerpair.h"

#include <QRect>

/*!
    The low-resolution preview's mapping between stage positions and its
    pixels. The preview has no calibration: the slide is taken to be
    75.67 by 50.325 mm (10000 stage units to the millimetre) and stretched
    over the whole widget.
*/
namespace PreviewGeometry {

constexpr double slideWidth = 75.67;
constexpr double slideHeight = 50.325;
constexpr double stageUnitsPerMm = 10000.0;

//! Stage position to pixel (column, row) on a \a width by \a height preview;
//! both truncated toward zero. A position that is no number, or lies far
//! off the slide, lands far outside the widget.
IntegerPair stageToPixel(const CoordinateTriple &t, int width, int height);

//! Pixel to stage position; z is 0. A preview without width or height maps
//! that direction to 0.
CoordinateTriple pixelToStage(const IntegerPair &p, int width, int height);

//! The marker's outline around the mapped position \a p: 15 by 10 pixels,
//! its top-left corner 7 left of and 5 above \a p.
QRect markerRect(const IntegerPair &p);

} // namespace PreviewGeometry
