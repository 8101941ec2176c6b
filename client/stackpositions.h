#pragma once

#include "coordinatetriple.h"

#include <QVector>

namespace StackPositions {

/*!
    Reads a stack position list, \a length bytes at \a data: one stack per
    line, "name x y", the stage position in stage units; a zero byte ends the
    list. Each line is read as sscanf's "%s %f %f" reads it from the line's
    start, so the scan may run on into the next line, and a value it cannot
    read keeps the previous line's (0 before the first line). A last line
    without a line feed counts. One position per line, z 0.
*/
QVector<CoordinateTriple> read(const char *data, int length);

} // namespace StackPositions
