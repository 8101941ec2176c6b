#pragma once

#include <QImage>

class QSize;

/**
 * Images made and written where memory may run short. Under an address-space
 * limit, a new image, a conversion or a copy that cannot get its pixels is
 * null, and so is an image whose detach for a write failed: writing through
 * its scan lines then crashes. Each function here says so instead.
 */
namespace ImageMemory {

/** A new image; null when no memory was to be had for its pixels. */
QImage newImage(const QSize &size, QImage::Format format);

/** image in Format_RGB32, sharing its pixels when it is in it already; null
 * when image is null or no memory was to be had. */
QImage inRgb32(const QImage &image);

/**
 * Gives image pixels of its own to write into, unless it holds them alone
 * already. False, with image as it was, when it is null or no memory was to
 * be had.
 */
bool makeWritable(QImage &image);

/**
 * Whether bytes more of address space can be had now; nothing is kept. Calls
 * into the toolkit that allocate on their own (a decoder) are best left
 * alone without room to spare: they cannot say that they ran out.
 */
bool hasRoomFor(qint64 bytes);

/** Takes one allocation of the limit the tests set; false once it is used up. */
bool allocationAllowed();

/**
 * For tests: only the next count allocations made here and by image regions
 * get their memory, as if the memory ran out after them; a negative count
 * lifts the limit.
 */
void setAllocationsForTests(int count);

} // namespace ImageMemory
