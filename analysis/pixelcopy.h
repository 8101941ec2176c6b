#pragma once

class QImage;

/**
 * Copies image into the pixels target holds alone, when both are RGB32 of one
 * size and not the same pixels; false, with target untouched, otherwise. Memory
 * already in use costs no page faults, as a fresh copy's would.
 */
bool copyPixelsInto(QImage &target, const QImage &image);
