#pragma once

#include "integerpair.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

/*!
    A whole-slide image of the size the whole-slide preview takes them to
    have, 3060 by 2036, whose every pixel differs from its neighbours after
    JPEG rounding: a view shifted by one pixel shows. Images of different
    seeds differ everywhere.
*/
QImage makeWholeSlideImage(int seed);

/*!
    Compares a whole-slide preview's picture \a view with the window of
    \a reference centred on image pixel \a centre (gray where the window
    leaves the reference). The red circle round the view's middle is the only
    difference allowed, and it must be there. Empty when they agree, else
    what differs first.
*/
QString viewDiffers(const QImage &view, const QImage &reference, IntegerPair centre);

/*!
    Checks that \a view is plain gray but for dark text inside the box of
    \a text drawn in \a font from the base-line point \a at. Empty when so.
*/
QString onlyText(const QImage &view, const QFont &font, const QString &text, QPoint at);
