#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRandomGenerator>

// Synthetic tissue as a fluorescence microscope sees it: nuclei glowing in
// the nuclear stain's blue on a dark ground, each sharp at its own depth and
// blurring and fading away from it, and a capillary whose red cells glow
// yellow. Marks are ORed onto the image in red, green or white, so they show
// wherever the image is dark in their colour: on the ground and on every
// nucleus. The capillary is what the automatic contrast stretches to full red
// and green, so nuclei and ground stay dark in those two colours.

struct Cell {
    double x = 0; // pixels
    double y = 0;
    double z = 0; // stage units, like the stack's z positions
    double radius = 0;
    QRgb colour = 0;
};

// A capillary crossing the field from one point to another, descending from
// one depth to another on the way.
struct Vessel {
    QPointF from; // pixels
    QPointF to;
    double zFrom = 0; // stage units
    double zTo = 0;
    double radius = 0; // pixels
};

struct Field {
    QList<Cell> cells;
    Vessel vessel;
};

// A field of cells and its capillary for an image of width by height pixels,
// spread between the depths top and bottom (stage units).
Field makeField(
    QRandomGenerator &random, int cellCount, int width, int height, double top, double bottom);

// The field seen with the focus at depth; depthOfField (stage units) is how far
// from its own depth a structure still looks sharp.
QImage renderFocus(const Field &field, int width, int height, double depth, double depthOfField,
    quint32 noiseSeed);

// A whole slide of width by height pixels: glass, a label, and tissue sections
// around the given centres (pixels).
QImage renderSlide(int width, int height, const QList<QPointF> &sections, quint32 seed);
