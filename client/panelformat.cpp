/*
 * Turns resolutions, stage positions and stack details into the panel's texts. Every number goes
 * through one fixed-point helper, so each caller sets its own decimal places, and QString::number
 * always writes a point whatever the locale.
 */
#include "panelformat.h"

#include <cmath>

namespace {

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

QString PanelFormat::pixelResolution(float micronsPerPixel)
{
    return fixed(micronsPerPixel, 5) + QStringLiteral(" µm / px");
}

QString PanelFormat::stagePosition(float stageUnits)
{
    // Divides by 10000 stage units per millimetre: 123456 becomes "12.3456 mm".
    return fixed(stageUnits / 10000.0, 4) + QStringLiteral(" mm");
}

QString PanelFormat::tissueTop(float stageUnits)
{
    // Dividing by 10 gives micrometres: 1234 stage units read "123.4 µm at top of tissue.".
    return fixed(stageUnits / 10.0, 1) + QStringLiteral(" µm at top of tissue.");
}

QString PanelFormat::stackDescription(const StackInfo &info)
{
    return QStringLiteral("This image stack was captured with a ") + info.cameraName
        + QStringLiteral(" camera attached to a microscope using ") + info.opticsName
        + QStringLiteral(" optics with a ") + fixed(info.objective, 1)
        + QStringLiteral(" objective, an optivar of ") + fixed(info.optivar, 2)
        + QStringLiteral(", and a ") + fixed(info.numAperture, 2)
        + QStringLiteral(" numerical aperture. There are ") + QString::number(info.imageCount)
        + QStringLiteral(" images in this stack.");
}

QString PanelFormat::boxMicrons(float pixels, float micronsPerPixel)
{
    // The product is taken in float before formatting: 105 px at 0.5 µm per pixel shows "52.50".
    const float microns = pixels * micronsPerPixel;
    return fixed(microns, 2);
}

std::optional<int> PanelFormat::boxPixels(float microns, float micronsPerPixel)
{
    // A resolution of 0 makes this infinite, or NaN for 0/0, and the check below turns either into
    // nothing.
    const float pixels = microns / micronsPerPixel;
    // Converting a value outside int range (or not a number) to int is undefined.
    if (!std::isfinite(pixels) || std::fabs(pixels) >= 2147483648.0f)
        return std::nullopt;
    // The cast truncates toward zero: 52.9 becomes 52 and -3.7 becomes -3.
    return static_cast<int>(pixels);
}
