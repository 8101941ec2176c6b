#pragma once

#include <QString>
#include <QStringList>

/** The label drawn beside a mark: "4.2" for the second mark on image 4. */
QString markLabel(int imageIndex, int markNumber);

/**
 * The mark stat entry of a measured mark: its name, area and perimeter on three
 * lines. Image indexes below 10 get a leading "0" so that the statistics window
 * reads two digits for them.
 */
QString markStatEntry(int imageIndex, int markNumber, float area, float perimeter);

/** Adds @p entry to @p list and keeps the list sorted by character codes. */
void insertStatEntry(QStringList &list, const QString &entry);
