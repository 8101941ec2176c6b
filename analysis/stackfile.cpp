#include "stackfile.h"

#include "stackfile_scan.h"

#include <QBuffer>
#include <QImageReader>

#include <climits>

namespace StackFile {

namespace {

constexpr int HeaderLines = 10;
constexpr int NeighborCount = 8;

struct HeaderScan {
    QByteArray firstWord;
    bool complete = false; // the scan reached the image count
    QByteArray failedToken; // where it stopped, for the message
};

QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

// "%63s\n %7s\n %63s\n %31s %*s %*s %*s %*s\n %f %f %f\n %63s\n %31s\n %i %i %f %f\n %f %f\n %i\n",
// with each field written as soon as it converts.
HeaderScan scanHeaderFields(const char *data, qsizetype size, StackInfo &info)
{
    HeaderScan scan;
    ScanCursor in(data, data + size);
    QByteArray word;
    const auto text = [&](qsizetype limit, QString *field) {
        if (!in.readWord(limit, &word))
            return false;
        *field = latin1(word);
        return true;
    };
    const bool done = in.readWord(63, &scan.firstWord) && text(7, &info.slideName)
        && text(63, &info.headerText3) && text(31, &info.headerWord4) && in.readWord(0, nullptr)
        && in.readWord(0, nullptr) && in.readWord(0, nullptr) && in.readWord(0, nullptr)
        && in.readFloat(&info.objective) && in.readFloat(&info.optivar)
        && in.readFloat(&info.numAperture) && text(63, &info.cameraName)
        && text(31, &info.opticsName) && in.readInt(&info.headerPair.first)
        && in.readInt(&info.headerPair.second) && in.readFloat(&info.pixResX)
        && in.readFloat(&info.pixResY) && in.readFloat(&info.xPos) && in.readFloat(&info.yPos)
        && in.readInt(&info.imageCount);
    scan.complete = done;
    if (!done) {
        ScanCursor rest(in.tokenStart(), data + size);
        rest.readWord(31, &scan.failedToken);
    }
    return scan;
}

// "%f %i \n" at the start of each index line. The scan may run over line
// ends to find its numbers, so lines without numbers all land on the same
// token; remembering it keeps a long run of such lines from being read again
// for every line, without changing what any line reads.
class IndexScan {
public:
    explicit IndexScan(const QByteArray &file) : m_file(file) { }

    void scanLine(qsizetype lineStart, float *z, int *offset)
    {
        const char *begin = m_file.constData();
        const char *end = begin + m_file.size();
        if (m_token < lineStart) {
            ScanCursor space(begin + lineStart, end);
            space.skipSpace();
            m_token = space.position() - begin;
        }
        if (m_token != m_scanned) {
            m_scanned = m_token;
            m_z = 0.0f;
            m_offset = 0;
            ScanCursor in(begin + m_token, end);
            if (in.readFloat(&m_z))
                in.readInt(&m_offset);
        }
        *z = m_z;
        *offset = m_offset;
    }

private:
    const QByteArray &m_file;
    qsizetype m_token = -1; // first byte after white space from the last line start
    qsizetype m_scanned = -1; // where m_z and m_offset were read
    float m_z = 0.0f;
    int m_offset = 0;
};

// The position just after the next line end at or after from, or -1.
qsizetype afterLineEnd(const QByteArray &file, qsizetype from)
{
    const qsizetype end = file.indexOf('\n', from);
    return end < 0 ? -1 : end + 1;
}

// Only plain text is quoted back to the user.
bool isPrintable(const QByteArray &word)
{
    if (word.isEmpty())
        return false;
    for (const char c : word) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

Layout refuse(Layout layout, const QString &reason)
{
    layout.ok = false;
    layout.error = reason;
    return layout;
}

QString imagesText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 image") : QStringLiteral("%1 images").arg(count);
}

// Checks that every image lies inside the image data, in file order.
QString offsetProblem(const QVector<int> &offsets, int lines, qsizetype dataLength)
{
    for (int j = 0; j < lines; ++j) {
        const int offset = offsets.at(j);
        if (offset < 0)
            return QStringLiteral("the image index gives image %1 a negative offset").arg(j + 1);
        if (offset > dataLength)
            return QStringLiteral("the image index puts image %1 past the end of the file")
                .arg(j + 1);
        if (j > 0 && offset < offsets.at(j - 1))
            return QStringLiteral("the image index puts image %1 before image %2")
                .arg(j + 1)
                .arg(j);
    }
    return {};
}

} // namespace

QByteArray scanHeader(const char *data, qsizetype size, StackInfo &info)
{
    return scanHeaderFields(data, size, info).firstWord;
}

ByteRange Layout::range(int image) const
{
    if (!ok || image < 0 || image >= indexLines)
        return {};
    const qsizetype begin = imageDataStart + imageOffsets.at(image);
    // Image n - 1 ends at the end of the stack data: with neighbours that is
    // the offset of image n, without it is the end of the file.
    const qsizetype end
        = image + 1 < indexLines ? imageDataStart + imageOffsets.at(image + 1) : fileSize;
    return { begin, end - begin };
}

QString tooLargeProblem()
{
    return QStringLiteral("the file is too large for a stack file");
}

Layout readLayout(const QByteArray &file, StackInfo &info)
{
    Layout layout;
    layout.fileSize = file.size();
    if (file.size() > MaxFileSize)
        return refuse(layout, tooLargeProblem());
    info.fileSize = int(file.size());

    const HeaderScan header = scanHeaderFields(file.constData(), file.size(), info);

    // The index starts after the tenth line end, whatever the tokens were.
    qsizetype cursor = 0;
    for (int line = 0; line < HeaderLines && cursor >= 0; ++line)
        cursor = afterLineEnd(file, cursor);
    if (cursor < 0)
        return refuse(layout, QStringLiteral("the file ends inside the stack header"));
    if (!header.complete) {
        if (!isPrintable(header.failedToken))
            return refuse(layout, QStringLiteral("the stack header is incomplete"));
        return refuse(layout,
            QStringLiteral("the stack header has \"%1\" where a number belongs")
                .arg(latin1(header.failedToken)));
    }

    layout.hasNeighbors = header.firstWord.startsWith('N');
    const qint64 n = info.imageCount;
    // The preview image n / 2 - 1 needs two images at least.
    if (n < 2)
        return refuse(layout,
            QStringLiteral("the stack header says %1, but a stack needs at least 2")
                .arg(imagesText(n)));
    const qint64 m = n + (layout.hasNeighbors ? NeighborCount : 0);
    // Every index line ends in a line end, so a count beyond the bytes left is
    // a lie; checking first keeps an untrusted count from sizing the vectors.
    if (m > file.size() - cursor)
        return refuse(layout, QStringLiteral("the file ends inside the image index"));

    QVector<float> zPositions(m + 1, 0.0f);
    QVector<int> offsets(m + 1, 0);
    IndexScan index(file);
    for (qint64 j = 0; j < m; ++j) {
        index.scanLine(cursor, &zPositions[j], &offsets[j]);
        cursor = afterLineEnd(file, cursor);
        if (cursor < 0)
            return refuse(layout, QStringLiteral("the file ends inside the image index"));
    }

    const qsizetype dataLength = file.size() - cursor;
    const QString problem = offsetProblem(offsets, int(m), dataLength);
    if (!problem.isEmpty())
        return refuse(layout, problem);

    layout.ok = true;
    layout.imageCount = int(n);
    layout.indexLines = int(m);
    layout.imageDataStart = cursor;
    layout.endOfStackData = layout.hasNeighbors ? offsets.at(n) : int(dataLength);
    layout.imageOffsets = offsets;
    info.zPositions = zPositions;
    info.imageOffsets = offsets;
    return layout;
}

QImage decodeRange(const QByteArray &file, ByteRange range, QImage into)
{
    if (range.begin < 0 || range.length <= 0 || range.length > INT_MAX
        || range.begin > file.size() - range.length)
        return {};
    QByteArray bytes = QByteArray::fromRawData(file.constData() + range.begin, range.length);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The reader writes into an image of the decoded size and format in place,
    // and makes a new one otherwise.
    if (!QImageReader(&buffer, "JPEG").read(&into))
        return {};
    return into;
}

QImage decodeImage(const QByteArray &file, const Layout &layout, int image, QImage into)
{
    return decodeRange(file, layout.range(image), std::move(into));
}

int previewIndex(int imageCount)
{
    return imageCount / 2 - 1;
}

QImage decodePreview(const QByteArray &file, const Layout &layout)
{
    return decodeImage(file, layout, previewIndex(layout.imageCount));
}

QVector<QImage> decodeNeighbors(const QByteArray &file, const Layout &layout, const QImage &preview)
{
    QVector<QImage> images;
    if (!layout.ok || !layout.hasNeighbors)
        return images;
    for (int j = layout.imageCount; j < layout.imageCount + NeighborCount; ++j)
        images.append(decodeImage(file, layout, j));
    images.append(preview);
    return images;
}

} // namespace StackFile
