#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

class QImage;

/**
 * The colour a mark is drawn with at @p pos. "inverse" takes the complement of
 * the image's pixel there (of the nearest pixel inside the image when @p pos
 * lies outside it); "white", "red" and "green" are the pure colours.
 */
QColor markPenColor(const QString &penName, const QImage &image, const QPoint &pos);
