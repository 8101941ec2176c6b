#pragma once

#include <QString>

// The three table cells of one mark stat entry: "05.1\nArea=123.45 square µm\n
// Perimeter=45.67 µm" gives "05.1", "123.45" and "45.67". A part that is not
// where the entry's form puts it is left empty.
struct MarkStatCells {
    QString identifier;
    QString area;
    QString perimeter;
};

MarkStatCells parseMarkStat(const QString &entry);
