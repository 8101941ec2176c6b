#pragma once

#include "stackinfo.h"

#include <QString>

#include <optional>

// The texts of the stack information panel and the counting-box fields.
// Numbers use a point as decimal separator and fixed-point notation.
namespace PanelFormat {

// "0.12345 µm / px".
QString pixelResolution(float micronsPerPixel);
// Stage units to millimetres, 4 decimals: "12.3456 mm".
QString stagePosition(float stageUnits);
// Stage units to micrometres, 1 decimal: "123.4 µm at top of tissue.".
QString tissueTop(float stageUnits);
// The sentence describing camera, optics and images of a stack.
QString stackDescription(const StackInfo &info);

// A counting-box side in pixels as micrometres, the product in single
// precision, 2 decimals: "52.50".
QString boxMicrons(float pixels, float micronsPerPixel);
// A counting-box side in micrometres as whole pixels, truncated toward zero;
// nothing when the quotient is not a finite number within int range (a
// resolution of 0, for example).
std::optional<int> boxPixels(float microns, float micronsPerPixel);

} // namespace PanelFormat
