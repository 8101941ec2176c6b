#pragma once

#include "imagesourcefactory.h"

#include <QImage>
#include <QString>

/*!
    The program's form icons (copy, cut, paste, new, open, save, print, redo,
    find, undo; each also under its name with "_1"), served through the
    default image factory from the time the program is loaded until it ends.
*/

//! The embedded image called \a name, exactly; a null image when there is none.
QImage uic_findImage(const QString &name);

//! Serves the embedded images, each decompressed when first asked for.
class MimeSourceFactory_zelva3D : public ImageSourceFactory {
public:
    MimeSourceFactory_zelva3D();
    ~MimeSourceFactory_zelva3D() override;

    QImage data(const QString &name) override;
};

//! Registers the icons' factory with the default factory; a second call does nothing.
void qInitImages_zelva3D();
//! Takes the icons' factory out again and deletes it; without one, does nothing.
void qCleanupImages_zelva3D();
