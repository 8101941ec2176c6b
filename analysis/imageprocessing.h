#pragma once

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

/**
 * Applies the display settings to @p image in place.
 *
 * An image that is not 32-bit RGB (a grey JPEG decodes to Format_Grayscale8)
 * is converted to Format_RGB32 first. Under neutral settings the pixels, alpha
 * included, stay as they were; otherwise every pixel is written with alpha 255.
 */
void processImage(QImage &image, const DisplaySettings &settings);
