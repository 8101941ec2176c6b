#include "stackfile_scan.h"

#include <climits>
#include <cstdlib>
#include <locale.h>

namespace StackFile {

namespace {

// The C locale's white space, as isspace() sees it there.
bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isOctalDigit(int c)
{
    return c >= '0' && c <= '7';
}

int lower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

int digitValue(int c)
{
    return isDigit(c) ? c - '0' : lower(c) - 'a' + 10;
}

float toFloat(const QByteArray &text)
{
    // strtof in the C locale, so the user's locale cannot change the decimal
    // separator; the conversion itself rounds exactly as sscanf's does.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtof_l(text.constData(), nullptr, cLocale);
}

} // namespace

bool ScanCursor::atEnd()
{
    if (m_pos < m_end && *m_pos == '\0')
        m_end = m_pos; // nothing after a zero byte belongs to the input
    return m_pos >= m_end;
}

bool ScanCursor::takeIf(bool (*accept)(int), QByteArray *collected)
{
    if (atEnd() || !accept(peek()))
        return false;
    if (collected)
        collected->append(*m_pos);
    ++m_pos;
    return true;
}

void ScanCursor::skipSpace()
{
    while (takeIf(isSpace, nullptr)) { }
}

bool ScanCursor::readWord(qsizetype limit, QByteArray *out)
{
    skipSpace();
    m_token = m_pos;
    if (atEnd())
        return false;
    const auto notSpace = [](int c) { return !isSpace(c); };
    QByteArray word;
    while ((!out || word.size() < limit) && takeIf(notSpace, out ? &word : nullptr)) { }
    while (takeIf(notSpace, nullptr)) { }
    if (out)
        *out = word;
    return true;
}

bool ScanCursor::readFloat(float *out)
{
    // Follows glibc's scanf: it takes characters greedily and hands them to
    // strtof, so "1e" is taken whole and "infinit" fails.
    skipSpace();
    m_token = m_pos;
    if (atEnd())
        return false;
    QByteArray text;
    const auto sign = [](int c) { return c == '-' || c == '+'; };
    const bool gotSign = takeIf(sign, &text);
    const auto expect = [this, &text](const char *letters) {
        for (const char *l = letters; *l; ++l) {
            if (atEnd() || lower(peek()) != *l)
                return false;
            text.append(*m_pos++);
        }
        return true;
    };
    if (!atEnd() && lower(peek()) == 'n') {
        if (!expect("nan"))
            return false;
    } else if (!atEnd() && lower(peek()) == 'i') {
        if (!expect("inf"))
            return false;
        if (!atEnd() && lower(peek()) == 'i' && !expect("inity"))
            return false;
    } else {
        bool hex = false;
        bool gotDigit = false;
        bool gotDot = false;
        bool gotExponent = false;
        if (takeIf([](int c) { return c == '0'; }, &text)) {
            // The 0 of a 0x prefix is no digit: "0xp" does not convert.
            hex = takeIf([](int c) { return lower(c) == 'x'; }, &text);
            gotDigit = !hex;
        }
        const char exponent = hex ? 'p' : 'e';
        while (!atEnd()) {
            const int c = peek();
            if (isDigit(c) || (hex && !gotExponent && isHexDigit(c))) {
                gotDigit = true;
            } else if (gotExponent && lower(text.back()) == exponent && (c == '-' || c == '+')) {
            } else if (gotDigit && !gotExponent && lower(c) == exponent) {
                gotExponent = gotDot = true;
            } else if (!gotDot && c == '.') {
                gotDot = true;
            } else {
                break;
            }
            text.append(*m_pos++);
        }
        if (text.size() == qsizetype(gotSign) || (hex && text.size() == 2 + qsizetype(gotSign)))
            return false;
        if (text == "." || text == "-." || text == "+.")
            return false; // strtof finds no number in a lone point
    }
    *out = toFloat(text);
    return true;
}

bool ScanCursor::readInt(int *out)
{
    skipSpace();
    m_token = m_pos;
    if (atEnd())
        return false;
    bool negative = false;
    bool gotAny = false;
    if (peek() == '-' || peek() == '+') {
        negative = peek() == '-';
        ++m_pos;
    }
    int base = 10;
    if (takeIf([](int c) { return c == '0'; }, nullptr)) {
        gotAny = true;
        base = takeIf([](int c) { return lower(c) == 'x'; }, nullptr) ? 16 : 8;
    }
    bool (*const accept)(int) = base == 16 ? isHexDigit : base == 8 ? isOctalDigit : isDigit;
    // strtol saturates at the range of long; the int target then keeps the
    // low 32 bits, which is what glibc stores.
    const unsigned long long limit
        = negative ? 0ull - (unsigned long long)(LONG_MIN) : (unsigned long long)(LONG_MAX);
    unsigned long long magnitude = 0;
    while (!atEnd() && accept(peek())) {
        const unsigned long long digit = (unsigned long long)digitValue(*m_pos++);
        magnitude = magnitude > (limit - digit) / (unsigned long long)base
            ? limit
            : magnitude * (unsigned long long)base + digit;
        gotAny = true;
    }
    if (!gotAny)
        return false;
    const unsigned long long value = negative ? 0ull - magnitude : magnitude;
    *out = int(quint32(value));
    return true;
}

} // namespace StackFile
