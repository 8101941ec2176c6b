#include "imagesourcefactory.h"

ImageSourceFactory::ImageSourceFactory() = default;

ImageSourceFactory::~ImageSourceFactory() = default;

ImageSourceFactory *ImageSourceFactory::defaultFactory()
{
    // Built on first use, so factories registered from static initialisers in
    // other files find it, and gone only after they have been taken out.
    static ImageSourceFactory instance;
    return &instance;
}

void ImageSourceFactory::addFactory(ImageSourceFactory *factory)
{
    ImageSourceFactory *root = defaultFactory();
    // The default factory asking itself would never end.
    if (factory && factory != root && !root->factories.contains(factory))
        root->factories.append(factory);
}

void ImageSourceFactory::removeFactory(ImageSourceFactory *factory)
{
    defaultFactory()->factories.removeAll(factory);
}

QImage ImageSourceFactory::data(const QString &name)
{
    const auto stored = images.constFind(name);
    if (stored != images.constEnd())
        return *stored;
    for (ImageSourceFactory *factory : std::as_const(factories)) {
        const QImage found = factory->data(name);
        if (!found.isNull())
            return found;
    }
    return QImage();
}

void ImageSourceFactory::setImage(const QString &name, const QImage &image)
{
    if (image.isNull())
        images.remove(name);
    else
        images.insert(name, image);
}
