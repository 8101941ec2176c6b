#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

/*!
    Images by name. One default factory serves the whole program: it answers
    from its own store first and then asks the factories added to it, in the
    order they were added, for any name it cannot serve itself.
*/
class ImageSourceFactory {
public:
    ImageSourceFactory();
    virtual ~ImageSourceFactory();
    ImageSourceFactory(const ImageSourceFactory &) = delete;
    ImageSourceFactory &operator=(const ImageSourceFactory &) = delete;

    //! The program's factory; it lives until the program ends.
    static ImageSourceFactory *defaultFactory();
    //! Adds \a factory to the default factory's list, once; the caller keeps it and
    //! removes it before deleting it.
    static void addFactory(ImageSourceFactory *factory);
    static void removeFactory(ImageSourceFactory *factory);

    //! The image stored under \a name, exactly (case counts); a null image when none.
    virtual QImage data(const QString &name);

    //! Stores \a image under \a name; a null image takes the name away.
    void setImage(const QString &name, const QImage &image);

private:
    QHash<QString, QImage> images;
    QList<ImageSourceFactory *> factories;
};
