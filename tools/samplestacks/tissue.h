#pragma once

#include <QImage>
#include <QList>
#include <QRandomGenerator>

// Synthetic tissue as a microscope sees it: soft round cells scattered
// through a slab, each sharp at its own depth and blurring and fading away
// from it, over a stained background with a little noise.

struct Cell {
    double x = 0; // pixels
    double y = 0;
    double z = 0; // stage units, like the stack's z positions
    double radius = 0;
    QRgb colour = 0;
};

// A field of cells for an image of width by height pixels, spread between the
// depths top and bottom (stage units).
QList<Cell> makeCells(
    QRandomGenerator &random, int count, int width, int height, double top, double bottom);

// The field seen with the focus at depth; depthOfField (stage units) is how far
// from its own depth a cell still looks sharp.
QImage renderFocus(const QList<Cell> &cells, int width, int height, double depth,
    double depthOfField, quint32 noiseSeed);

// A whole slide of width by height pixels: glass, a label, and tissue sections
// around the given centres (pixels).
QImage renderSlide(int width, int height, const QList<QPointF> &sections, quint32 seed);
