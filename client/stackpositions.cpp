/*
 * Splits the bytes before the first zero byte into lines and scans each line for a word and then
 * up to two numbers, giving one position per line.
 */
#include "stackpositions.h"

#include "stackfile_scan.h"

#include <cstring>

namespace StackPositions {

QVector<CoordinateTriple> read(const char *data, int length)
{
    QVector<CoordinateTriple> positions;
    if (!data || length <= 0)
        return positions;
    const void *zero = std::memchr(data, '\0', size_t(length));
    const char *const end = zero ? static_cast<const char *>(zero) : data + length;

    // Kept outside the loop, so a line whose numbers do not scan repeats the previous line's
    // values.
    CoordinateTriple position;
    for (const char *line = data; line < end;) {
        StackFile::ScanCursor cursor(line, end);
        if (cursor.readWord(0, nullptr) && cursor.readFloat(&position.x))
            cursor.readFloat(&position.y);
        positions.append(position);
        const void *feed = std::memchr(line, '\n', size_t(end - line));
        // Without a further line feed the loop ends after this line.
        line = feed ? static_cast<const char *>(feed) + 1 : end;
    }
    return positions;
}

} // namespace StackPositions
