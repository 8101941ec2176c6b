#pragma once

#include <array>

class QImage;

// The five display settings of the stack widget, always handed around in this
// order: brightness, channel, contrast, filter, invert, so that
// DisplaySettings{brightness, channel, contrast, filter, invert} reads as a call.
struct DisplaySettings {
    int brightness = 100; // percent, applied as given (the slider gives 20..200)
    int channel = 0; // 0 all, 1 red, 2 green, 3 blue; anything else selects nothing
    int contrast = 1; // 1: automatic per-component contrast stretch
    int filter = 0; // 0 none, 1 red, 2 green, 3 blue
    int invert = 0; // 1: invert every component

    /** True when processImage() leaves an image untouched. */
    bool neutral() const
    {
        return contrast == 0 && channel == 0 && brightness == 100 && filter == 0 && invert == 0;
    }
};

/** Where the automatic contrast stretch of one colour component starts and ends. */
struct StretchBounds {
    int low = 0;
    int high = 0;
    int range = 1; // high - low, or 1 where they are equal

    /** level stretched from low..high to 0..255, truncated, not yet clamped. */
    int stretched(int level) const { return (level - low) * 255 / range; }
};

/** A level bounds the stretch only when more pixels than this carry it, so
 * that a few stray pixels do not flatten the stretch. */
constexpr int wellPopulated = 50;

/** Pixel counts of one colour component, by level. */
using LevelHistogram = std::array<int, 256>;

/**
 * A level bounds the stretch only when more than 50 pixels carry it; level 0
 * never sets the low bound, and a bound without such a level is 0. The stack
 * widget and the neighbour tiles stretch by this same rule.
 */
StretchBounds stretchBounds(const LevelHistogram &histogram);

/** The stretch bounds of red, green and blue, in that order. */
using ContrastStretch = std::array<StretchBounds, 3>;

/**
 * The automatic contrast stretch of a Format_RGB32 @p image, from its
 * histograms; a decoding thread can take it on while the image is fresh in its
 * cache.
 */
ContrastStretch contrastStretch(const QImage &image);

/**
 * Applies the display settings to @p image in place.
 *
 * An image that is not 32-bit RGB (a grey JPEG decodes to Format_Grayscale8)
 * is converted to Format_RGB32 first. Under neutral settings the pixels, alpha
 * included, stay as they were; otherwise every pixel is written with alpha 255.
 * @p stretch, when given, is contrastStretch() of this very image, already
 * worked out. False, with the image unprocessed, when no memory was to be had
 * for the pixels to write (a shared image is copied first).
 */
bool processImage(
    QImage &image, const DisplaySettings &settings, const ContrastStretch *stretch = nullptr);
