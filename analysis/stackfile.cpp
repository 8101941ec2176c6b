#include "stackfile.h"

namespace StackFile {

QByteArray scanHeader(const char *, qsizetype, StackInfo &)
{
    return {};
}

ByteRange Layout::range(int) const
{
    return {};
}

Layout readLayout(const QByteArray &, StackInfo &)
{
    Layout layout;
    layout.error = QStringLiteral("the stack file reader is not written yet");
    return layout;
}

QImage decodeRange(const QByteArray &, ByteRange)
{
    return {};
}

QImage decodeImage(const QByteArray &file, const Layout &layout, int image)
{
    return decodeRange(file, layout.range(image));
}

int previewIndex(int imageCount)
{
    return imageCount / 2 - 1;
}

QImage decodePreview(const QByteArray &file, const Layout &layout)
{
    return decodeImage(file, layout, previewIndex(layout.imageCount));
}

QVector<QImage> decodeNeighbors(const QByteArray &, const Layout &, const QImage &)
{
    return {};
}

} // namespace StackFile
