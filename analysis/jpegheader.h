#pragma once

#include <QSize>
#include <QtGlobal>

namespace JpegHeader {

/*!
    The size that the frame header (a start-of-frame marker) of the JPEG in
    [\a data, \a data + \a size) declares, read without decoding: after the
    start-of-image marker, segments are skipped by their lengths, and bytes
    between them that are no marker are passed over, as the JPEG library does.
    An empty size when no frame header comes before the first scan or the end
    of the bytes, or when it declares no pixels. Never reads outside the bytes
    given.
*/
QSize declaredSize(const char *data, qsizetype size);

} // namespace JpegHeader
