#pragma once

#include "stackfile.h"

#include <QByteArray>
#include <QtGlobal>

/**
 * What reading a stack file and loading its images will take, worked out
 * from the JPEG headers before anything decodes. Beyond what the process
 * holds already (the file's bytes among it): the preview and the neighbour
 * images, the preview processed for settings mode and the black mark layer,
 * the load's image region (a slot of the preview's size for every stack
 * range that starts as a JPEG, and one for the first image's unprocessed
 * copy), the images that do not fit a slot in pixels of their own, and the
 * decoders' working memory. Not counted: the stacks of the decoding helper
 * threads and the allocator's arenas for them (64 MiB of address space each
 * on 64-bit glibc), which the load does without when they cannot be mapped.
 */
struct LoadNeed {
    qint64 addressSpace = 0; // what the process's mapped size grows by
    qint64 resident = 0; // what its resident size grows by
};

/**
 * What the JPEG reader allocates for the image in [data, data + size) under
 * an allocation limit of allocationLimit bytes (0: none), as it decides
 * before decoding: the decoded image's bytes (0 for an image it refuses or
 * cannot decode) and the working memory of its decoder.
 */
struct DecoderCost {
    QSize size; // empty: nothing decodes
    bool grey = false; // Format_Grayscale8, else Format_RGB32
    qint64 imageBytes = 0;
    qint64 workingBytes = 0;
};
DecoderCost decoderCost(const char *data, qsizetype size, qint64 allocationLimit);

/** The need of file's stack; allocationLimit as for decoderCost(). Nothing for a refused layout. */
LoadNeed loadNeed(const QByteArray &file, const StackFile::Layout &layout, qint64 allocationLimit);
