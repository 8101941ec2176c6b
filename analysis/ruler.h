#pragma once

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

// The micrometre and pixel ruler under the 640-pixel image, whose left edge is
// at x = 10: micrometre ticks rise above the base line at y = 505, pixel ticks
// hang below it.
namespace Ruler {

struct Label {
    QPoint baseline; // where the text's base line starts
    QString text;
};

struct Scale {
    QVector<QLine> ticks;
    QVector<Label> labels;
};

// One tick per micrometre from x = 10 while it stays within the image, long
// every 10 and labelled every 20. The first tick is always there. The loop
// ends for every pixResX: a step that is not positive, or too small to move
// the position on, ends the scale, and so does the tick limit below.
Scale micrometreScale(float pixResX);

// At most this many micrometre ticks (many per pixel already).
constexpr int maxMicrometreTicks = 65536;

// A tick every 10 pixels from 0 to 640, long every 50, labelled every 100.
Scale pixelScale();

// Everything the ruler paints lies within this part of the window.
inline const QRect area(0, 485, 660, 40);

// Both scales, their unit names and the base line.
void paint(QPainter &painter, float pixResX);

} // namespace Ruler
