/*
 * Turns a StackFileContents into a stack file: text header lines, one index line per image giving
 * its depth and byte offset, the JPEG bytes back to back, then an optional trailer, with each line
 * ended by contents.lineEnd. Header lines, index lines, offsets and the image count are derived
 * from the other fields unless the contents supply them, so a caller can write a file whose header
 * or index disagrees with its images.
 */
#include "stackfilewriter.h"

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QPainter>

#include <charconv>

namespace {

QByteArray number(float value)
{
    // The shortest text that reads back as the same float: "0.95", not
    // "0.949999988".
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, end.ptr - text);
}

int writtenImageCount(const StackFileContents &contents)
{
    // An explicit count wins. Otherwise the eight neighbour images are left out: 24 jpegs with
    // neighbors gives 16.
    if (contents.imageCount)
        return *contents.imageCount;
    return int(contents.jpegs.size()) - (contents.neighbors ? 8 : 0);
}

QByteArray writtenFirstWord(const StackFileContents &contents)
{
    // A neighbour stack needs a first word starting with N: "STACK" becomes "NSTACK", and "NSTACK"
    // is kept as it is.
    if (contents.neighbors && !contents.firstWord.startsWith('N'))
        return 'N' + contents.firstWord;
    return contents.firstWord;
}

QVector<QByteArray> headerLines(const StackFileContents &c)
{
    if (!c.headerLines.isEmpty())
        return c.headerLines;
    return {
        writtenFirstWord(c),
        c.slideName,
        c.headerText3,
        c.headerWord4 + ' ' + c.line4Rest,
        number(c.objective) + ' ' + number(c.optivar) + ' ' + number(c.numAperture),
        c.cameraName,
        c.opticsName,
        QByteArray::number(c.headerPair.first) + ' ' + QByteArray::number(c.headerPair.second) + ' '
            + number(c.pixResX) + ' ' + number(c.pixResY),
        number(c.xPos) + ' ' + number(c.yPos),
        QByteArray::number(writtenImageCount(c)),
    };
}

QVector<QByteArray> indexLines(const StackFileContents &c)
{
    if (!c.indexLines.isEmpty())
        return c.indexLines;
    // Offsets count from the first JPEG byte, not from the start of the file: images of 100 and
    // 250 bytes give offsets 0 and 100.
    const QVector<qint64> offsets = c.offsets.isEmpty() ? jpegOffsets(c.jpegs) : c.offsets;
    QVector<QByteArray> lines;
    for (qsizetype j = 0; j < offsets.size(); ++j) {
        // An image beyond zPositions gets a depth of 10 per index, so index 3 gets 30.
        const float z = j < c.zPositions.size() ? c.zPositions.at(j) : 10.0f * float(j);
        lines.append(number(z) + ' ' + QByteArray::number(offsets.at(j)));
    }
    return lines;
}

QByteArray joinLines(const QVector<QByteArray> &lines, const QByteArray &lineEnd)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        out += line + lineEnd;
    return out;
}

} // namespace

QByteArray writeStackHeader(const StackFileContents &contents)
{
    return joinLines(headerLines(contents), contents.lineEnd);
}

QByteArray writeStackFile(const StackFileContents &contents)
{
    // The index covers every JPEG, neighbours included, even though the header count leaves
    // neighbours out.
    QByteArray out = writeStackHeader(contents) + joinLines(indexLines(contents), contents.lineEnd);
    for (const QByteArray &jpeg : contents.jpegs)
        out += jpeg;
    return out + contents.trailer;
}

bool writeStackFileTo(const QString &path, const StackFileContents &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = writeStackFile(contents);
    return file.write(bytes) == bytes.size() && file.flush();
}

QVector<qint64> jpegOffsets(const QVector<QByteArray> &jpegs)
{
    QVector<qint64> offsets;
    qint64 offset = 0;
    for (const QByteArray &jpeg : jpegs) {
        offsets.append(offset);
        offset += jpeg.size();
    }
    return offsets;
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // On failure the caller gets an empty array, not partial bytes.
    if (!image.save(&buffer, "JPEG", quality))
        return {};
    return bytes;
}

QImage makeTestImage(int seed, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Distinct hues and a bar whose place moves with the seed keep the
    // images apart even after JPEG rounding.
    image.fill(QColor::fromHsv((seed * 37) % 360, 200, 220));
    QPainter painter(&image);
    // The bar's x is seed * 3 modulo (width - 4), so seed 5 at width 640 puts it at x = 15. qMax
    // keeps the modulus at least 1 for widths under 5.
    painter.fillRect((seed * 3) % qMax(1, width - 4), 0, 4, height, Qt::black);
    return image;
}

StackFileContents makeTestStack(int imageCount, bool neighbors, int width, int height)
{
    StackFileContents contents;
    contents.neighbors = neighbors;
    if (neighbors)
        contents.firstWord = "NSTACK";
    const int total = imageCount + (neighbors ? 8 : 0);
    for (int i = 0; i < total; ++i) {
        contents.jpegs.append(encodeJpeg(makeTestImage(i, width, height)));
        // Depths start at 1000 and step by 25, neighbour images included.
        contents.zPositions.append(1000.0f + 25.0f * float(i));
    }
    return contents;
}
