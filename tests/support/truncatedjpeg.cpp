/*
 * Walks the JPEG segment chain that follows the start-of-image marker. It rewrites the frame
 * header's height and width, big-endian, and cuts the data right after the scan header.
 */
#include "truncatedjpeg.h"

QByteArray truncatedDeclaring(const QByteArray &jpeg, const QSize &size)
{
    QByteArray cut = jpeg;
    bool sized = false;
    // Qt's encoder writes its segments back to back after the start of image.
    for (qsizetype at = 2; at + 4 <= cut.size();) {
        const uchar marker = uchar(cut.at(at + 1));
        // A segment's length counts its own two bytes but not the marker's, hence at + 2.
        const qsizetype end = at + 2 + ((uchar(cut.at(at + 2)) << 8) | uchar(cut.at(at + 3)));
        if (marker == 0xC0 && at + 9 <= cut.size()) {
            cut[at + 5] = char(size.height() >> 8);
            cut[at + 6] = char(size.height());
            cut[at + 7] = char(size.width() >> 8);
            cut[at + 8] = char(size.width());
            sized = true;
        } else if (marker == 0xDA) {
            return sized && end <= cut.size() ? cut.left(end) : QByteArray();
        }
        at = end;
    }
    return {};
}
