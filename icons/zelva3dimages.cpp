#include "zelva3dimages.h"

#include "zelva3dimages_data.h"

#include <QByteArray>
#include <QtEndian>

namespace {

MimeSourceFactory_zelva3D *factory = nullptr;

// Only 32-bit records are embedded; a record whose bytes do not fill its
// picture gives nothing rather than a read past them.
QImage decode(const EmbedImage &record)
{
    const QByteArray pixels = qUncompress(record.data, record.compressedSize);
    const qsizetype words = qsizetype(record.width) * record.height;
    if (record.depth != 32 || record.width <= 0 || record.height <= 0 || pixels.size() < words * 4)
        return QImage();
    QImage image(record.width, record.height,
        record.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const auto *in = reinterpret_cast<const uchar *>(pixels.constData());
    for (int y = 0; y < record.height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < record.width; ++x, in += 4)
            out[x] = qFromLittleEndian<quint32>(in);
    }
    return image;
}

struct StaticImages {
    StaticImages() { qInitImages_zelva3D(); }
    ~StaticImages() { qCleanupImages_zelva3D(); }
};

// Nothing in the program asks for these names, so the registration must not
// wait for a caller: it runs while the program is loaded.
StaticImages staticImages;

} // namespace

// Named on the link line of every program that links the icons, so the linker
// keeps this file, and with it the registration above, out of the archive.
extern "C" void zelva_icons_anchor() { }

QImage uic_findImage(const QString &name)
{
    for (const EmbedImage *record = embed_image_vec; record->data; ++record) {
        if (QString::fromUtf8(record->name) == name)
            return decode(*record);
    }
    return QImage();
}

MimeSourceFactory_zelva3D::MimeSourceFactory_zelva3D() = default;

MimeSourceFactory_zelva3D::~MimeSourceFactory_zelva3D() = default;

QImage MimeSourceFactory_zelva3D::data(const QString &name)
{
    const QImage stored = ImageSourceFactory::data(name);
    if (!stored.isNull() || name.isNull())
        return stored;
    setImage(name, uic_findImage(name));
    return ImageSourceFactory::data(name);
}

void qInitImages_zelva3D()
{
    if (factory)
        return;
    factory = new MimeSourceFactory_zelva3D;
    ImageSourceFactory::addFactory(factory);
}

void qCleanupImages_zelva3D()
{
    if (!factory)
        return;
    ImageSourceFactory::removeFactory(factory);
    delete factory;
    factory = nullptr;
}
