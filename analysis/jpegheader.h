#pragma once

#include <QSize>
#include <QtGlobal>

namespace JpegHeader {

//! One component of a frame: its sampling factors.
struct Component {
    int horizontal = 1;
    int vertical = 1;
};

//! What a frame header and the scan header after it declare.
struct Frame {
    QSize size; // empty when there is no frame header, or it declares no pixels
    bool progressive = false; // SOF2, SOF6, SOF10 or SOF14
    int componentCount = 0;
    Component components[4]; // the first min(componentCount, 4)
    int firstScanComponents = 0; // 0: no scan header follows the frame header
};

/*!
    The frame header (a start-of-frame marker) of the JPEG in
    [\a data, \a data + \a size) and the component count of the first scan
    header after it, read without decoding: after the start-of-image marker,
    segments are skipped by their lengths, and bytes between them that are no
    marker are passed over, as the JPEG library does. Never reads outside the
    bytes given.
*/
Frame readFrame(const char *data, qsizetype size);

//! The size of readFrame(): empty when no frame header comes before the first scan or the end.
QSize declaredSize(const char *data, qsizetype size);

} // namespace JpegHeader
