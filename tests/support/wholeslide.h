#pragma once

#include <QImage>

/*!
    A whole-slide image of the size the whole-slide preview takes them to
    have, 3060 by 2036, whose every pixel differs from its neighbours after
    JPEG rounding: a view shifted by one pixel shows. Images of different
    seeds differ everywhere.
*/
QImage makeWholeSlideImage(int seed);
