#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace StackFile {

// Reads the C library's scan conversions (%s, %*s, %f, %i and white space)
// from [begin, end) without needing a terminating zero; a zero byte ends the
// input as it ends a C string. Numbers are read exactly as glibc's sscanf
// reads them, with a point as the decimal separator whatever the locale.
class ScanCursor {
public:
    ScanCursor(const char *begin, const char *end) : m_pos(begin), m_end(end) { }

    // A white-space directive of the format: skips any run of white space.
    void skipSpace();
    // %<limit>s, but a longer word is cut to limit bytes and its rest skipped;
    // with out null, %*s. False at the end of the input.
    bool readWord(qsizetype limit, QByteArray *out);
    // %f and %i: false if no number starts here (the scan then ends).
    bool readFloat(float *out);
    bool readInt(int *out);

    const char *position() const { return m_pos; }
    // Where the last conversion began, after its white space.
    const char *tokenStart() const { return m_token; }

private:
    int peek() const { return m_pos < m_end ? static_cast<unsigned char>(*m_pos) : -1; }
    bool atEnd();
    bool takeIf(bool (*accept)(int), QByteArray *collected);

    const char *m_pos;
    const char *m_end;
    const char *m_token = nullptr;
};

} // namespace StackFile
