#pragma once

#include "imageregion.h"
#include "stackfile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QVector>

/**
 * Where the timed load decodes its images: one slot of an image region for
 * each range that can hold a JPEG, in order, and a null image (the decoder
 * then allocates) for each that cannot. So the memory follows the images the
 * file holds, whatever image count its header claims. One slot more, when
 * any range can hold a JPEG, takes the unprocessed copy the stack widget
 * keeps of its first image.
 */
struct LoadTargets {
    ImageRegion region;
    QVector<QImage> images; // one per range
    QImage referenceCopy;
};

/** Whether range lies in file, is long enough and starts as a JPEG must, so that it gets a slot. */
bool mayHoldJpeg(const QByteArray &file, StackFile::ByteRange range);

LoadTargets makeLoadTargets(
    const QByteArray &file, const QVector<StackFile::ByteRange> &ranges, const QSize &size);
