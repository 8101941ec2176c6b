#pragma once

#include <QRgb>

// One embedded image: its pixels in qCompress() form, one 32-bit ARGB word per
// pixel, rows from the top, words stored least significant byte first.
struct EmbedImage {
    int width;
    int height;
    int depth;
    const unsigned char *data;
    int compressedSize;
    int colorCount;
    const QRgb *colorTable;
    int hasAlpha;
    const char *name; // UTF-8
};

// The images in their order, ended by a record of zeros.
extern const EmbedImage embed_image_vec[];
