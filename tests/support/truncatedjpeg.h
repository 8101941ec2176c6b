#pragma once

#include <QByteArray>
#include <QSize>

/*!
    \a jpeg (baseline, as Qt's encoder writes it) cut after its scan header,
    its frame header changed to declare \a size: a file of some hundred bytes
    that the decoder turns into a grey frame of that size. Empty when \a jpeg
    has no frame header or no scan header.
*/
QByteArray truncatedDeclaring(const QByteArray &jpeg, const QSize &size);
