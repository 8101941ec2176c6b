#pragma once

#include "stackinfo.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <climits>

class QFile;

// Reading a stack file: a ten-line header, one index line per image, then the
// JPEG images back to back. Every function here works on untrusted bytes and
// never reads outside the range it is given.
namespace StackFile {

// Scans the ten header lines in [data, data + size) into info and returns the
// first word (its first character is the neighbour marker). Never reads past
// data + size; a zero byte ends the input as it would end a C string.
//
// Tokens are separated by any white space. A word longer than its field
// (first word 63, slide name 7, line 3 63, line 4 31, camera 63, optics 31
// characters) is cut to that length and the rest of the word is skipped.
// Integers take a sign, 0x hexadecimal and leading-0 octal; decimal numbers
// take a sign, digits, a fraction, an exponent, and also hexadecimal floats,
// "inf", "infinity" and "nan" as the C library's scan does. The first token
// that does not convert ends the scan: that field and all later ones keep the
// values they had. Texts are Latin-1.
QByteArray scanHeader(const char *data, qsizetype size, StackInfo &info);

// The main window reads no more than this of a file for its header.
constexpr qsizetype HeaderBlockSize = 500;

// The largest stack file: offsets into it are ints.
constexpr qint64 MaxFileSize = INT_MAX;

// Why a file over MaxFileSize is refused, as a sentence part for the user.
QString tooLargeProblem();

/*!
    Opens the stack file at \a path for reading as RegularFile::openForReading
    does: a regular file of at most MaxFileSize bytes, never waiting for a
    FIFO or a device. When it is not opened, \a problem (if given) says why
    as a sentence part for the user, or stays empty when there is no file.
*/
bool open(QFile &file, const QString &path, QString *problem = nullptr);

/*!
    Opens the file at \a path as open() does, for a reader that takes only
    its first HeaderBlockSize bytes: a regular file of any size is opened.
*/
bool openHeader(QFile &file, const QString &path);

struct ByteRange {
    qsizetype begin = 0; // absolute offset in the file
    qsizetype length = 0;
};

// Where everything lies in one stack file; made by readLayout().
struct Layout {
    bool ok = false; // false: the file is refused, see error
    QString error; // why, as a sentence for the user (empty when ok)
    bool hasNeighbors = false;
    int imageCount = 0; // n, the stack's own images
    int indexLines = 0; // m: n, or n + 8 with neighbour images
    qsizetype fileSize = 0;
    qsizetype imageDataStart = 0; // file offset of the first byte after the index
    int endOfStackData = 0; // counted from imageDataStart
    // Counted from imageDataStart; m + 1 elements, the last 0, shared with
    // StackInfo::imageOffsets.
    QVector<int> imageOffsets;

    // Byte range of image j (0 .. m - 1); image n - 1 ends at the end of the
    // stack data, image m - 1 at the end of the file. Empty for any other j
    // and for a refused file.
    ByteRange range(int image) const;
};

// Reads the header and the image index of a whole file. Fills info: fileSize,
// the header fields, and zPositions / imageOffsets with m + 1 elements, the
// last 0. A file whose header and index cannot describe its images is refused
// (layout.ok false, with a reason); info then has fileSize and whatever header
// fields were scanned, and its two vectors are left as they were.
Layout readLayout(const QByteArray &file, StackInfo &info);

// Decodes the bytes of one range as JPEG straight from the buffer, without a
// copy. A grey JPEG comes back as Format_Grayscale8 and a colour one as
// Format_RGB32: the image processing converts to RGB32 itself. Null image if
// the bytes do not decode or the range lies outside the file. When into has
// the decoded size and format, the pixels are written into its memory.
QImage decodeRange(const QByteArray &file, ByteRange range, QImage into = QImage());
QImage decodeImage(const QByteArray &file, const Layout &layout, int image, QImage into = QImage());

// The image shown before the stack is loaded: n / 2 - 1.
int previewIndex(int imageCount);
QImage decodePreview(const QByteArray &file, const Layout &layout);

// The eight neighbour images in file order (top-left, top, top-right, left,
// right, bottom-left, bottom, bottom-right), then preview; empty without the
// neighbour marker. An image that does not decode is a null image in its place.
QVector<QImage> decodeNeighbors(
    const QByteArray &file, const Layout &layout, const QImage &preview);

} // namespace StackFile
