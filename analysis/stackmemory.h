#pragma once

#include "stackfile.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The memory a stack's images take once loaded, from the sizes their JPEG
// headers declare, against what the machine can give: a stack file of a few
// kilobytes can declare gigabytes of pixels, and decoding them all would
// exhaust the machine.
namespace StackMemory {

/*!
    Bytes the analysis window holds for the images of \a file once its stack
    is loaded: 32 bits for each pixel that the stack images and the neighbour
    images of \a layout declare, and three images of the largest declared size
    more (the unprocessed copy of the first image, the black mark layer that
    the untouched layers share, and the preview). An image that declares no
    size does not decode and costs nothing. 0 for a refused layout.
*/
qint64 loadBytes(const QByteArray &file, const StackFile::Layout &layout);

/*!
    Half of \a physicalBytes, or \a addressSpaceLimit where that is lower; a
    value of 0 or less is unknown (no limit), and 0 comes back when both are.
*/
qint64 boundOf(qint64 physicalBytes, qint64 addressSpaceLimit);

//! boundOf() the physical memory and RLIMIT_AS, or the limit a test has set.
qint64 limit();

//! Makes limit() return \a bytes, for tests; 0 gives the machine's bound back.
void setLimitForTests(qint64 bytes);

/*!
    Why the stack of \a file cannot be loaded, as a sentence part for the
    user, when loadBytes() exceeds limit(); empty when it fits.
*/
QString problem(const QByteArray &file, const StackFile::Layout &layout);

} // namespace StackMemory
