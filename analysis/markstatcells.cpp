/*
 * Splits a mark stat entry into its cells: the identifier and the area are read as
 * white-space-separated words from the start, and the perimeter from the third line on its own, so
 * one missing part leaves the others.
 */
#include "markstatcells.h"

#include <QStringList>

namespace {

// Words are read as the C library's "%79s" reads them.
constexpr int maxWord = 79;

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

qsizetype skipSpace(const QString &text, qsizetype pos)
{
    while (pos < text.size() && isSpace(text.at(pos)))
        ++pos;
    return pos;
}

// Reads one word at pos (leading white space skipped), at most maxWord long.
QString readWord(const QString &text, qsizetype &pos)
{
    pos = skipSpace(text, pos);
    const qsizetype start = pos;
    // A longer word is cut at 79 characters; its rest then stands where "Area=" is looked for, so
    // the area stays empty.
    while (pos < text.size() && !isSpace(text.at(pos)) && pos - start < maxWord)
        ++pos;
    return text.mid(start, pos - start);
}

QString perimeterOf(const QString &entry)
{
    const QStringList lines = entry.split(u'\n');
    if (lines.size() < 3)
        return {};
    const QString &line = lines.at(2);
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return {};
    // The value runs to the next "=" or blank: "Perimeter=45.67 µm" gives "45.67".
    QString value = line.mid(equals + 1);
    const qsizetype next = value.indexOf(u'=');
    if (next >= 0)
        value.truncate(next);
    const qsizetype blank = value.indexOf(u' ');
    if (blank >= 0)
        value.truncate(blank);
    return value;
}

} // namespace

MarkStatCells parseMarkStat(const QString &entry)
{
    static const QString areaKey = QStringLiteral("Area=");
    MarkStatCells cells;
    qsizetype pos = 0;
    cells.identifier = readWord(entry, pos);
    if (!cells.identifier.isEmpty()) {
        pos = skipSpace(entry, pos);
        if (QStringView(entry).mid(pos, areaKey.size()) == areaKey) {
            pos += areaKey.size();
            // The area word ends at the next white space: "Area=123.45 square" gives "123.45".
            cells.area = readWord(entry, pos);
        }
    }
    cells.perimeter = perimeterOf(entry);
    return cells;
}
