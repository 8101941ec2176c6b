#pragma once

class QImage;
class QRect;

/**
 * ORs the pixels of @p layer into @p target within @p area (both RGB32, aligned
 * at their top left corners). Black in the layer leaves the target unchanged.
 * The area is cut to both images. A shared target gets pixels of its own; one
 * that finds no memory for them is left null.
 */
void orOnto(QImage &target, const QImage &layer, const QRect &area);
