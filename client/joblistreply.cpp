/*
 * Splits a job list reply into lines, and each line into words taken at fixed positions chosen by
 * the list mode. Jobs take the name from the second word and the month from the fourth. Other
 * modes use the slide word as the name and take the month one word earlier. Missing words read as
 * empty strings, so short lines give empty fields rather than failing.
 */
#include "joblistreply.h"

#include "serverrequests.h"

namespace {

constexpr int maxJobChars = 10;
constexpr int maxStrainChars = 12;

// Word positions of the two layouts; words after the key are ignored.
struct Layout {
    int name; // -1: the slide word names the row
    int month;
    int day;
    int time;
    int year;
    int key;
};

constexpr Layout jobLayout { 1, 3, 4, 5, 6, 7 };
constexpr Layout libraryLayout { -1, 2, 3, 4, 5, 6 };

} // namespace

QString monthNumber(const QString &month)
{
    static const char *const names[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    for (int m = 0; m < 12; ++m) {
        if (month == QLatin1String(names[m]))
            return QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0'));
    }
    return month;
}

JobListLine JobListLine::parse(const QString &line, const QString &listMode)
{
    // simplified() collapses runs of whitespace, so the word positions hold however the server
    // spaces them.
    const QStringList words = line.simplified().split(QLatin1Char(' '));
    const auto word
        = [&words](int k) { return k >= 0 && k < words.size() ? words.at(k) : QString(); };
    const Layout &layout = listModeOf(listMode) == ListMode::Jobs ? jobLayout : libraryLayout;

    QString day = word(layout.day);
    // A one-digit day gets a leading zero and the year keeps its last two characters, so with a
    // known month each date part is two characters.
    if (day.size() == 1)
        day.prepend(QLatin1Char('0'));
    const QString year = word(layout.year).right(2);

    JobListLine parsed;
    parsed.slide = word(0);
    // Job names are cut to 10 characters; in the other modes the slide word is used uncut.
    parsed.name = layout.name < 0 ? parsed.slide : word(layout.name).left(maxJobChars);
    parsed.date
        = monthNumber(word(layout.month)) + QLatin1Char('.') + day + QLatin1Char('.') + year;
    parsed.time = word(layout.time);
    parsed.key = word(layout.key);
    return parsed;
}

QStringList JobListLine::rowTexts(
    const QString &strain, const QString &sex, const QString &age) const
{
    return { name, strain.left(maxStrainChars), sex, age, date, time, key, QString() };
}

QList<JobListLine> parseJobListReply(const QString &text, const QString &listMode)
{
    QList<JobListLine> lines;
    qsizetype start = 0;
    // An empty line ends the list even if more text follows; it is tested before simplification,
    // so a line of only spaces still yields a row.
    while (start < text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype stop = end < 0 ? text.size() : end;
        if (stop == start)
            break;
        lines.append(JobListLine::parse(text.mid(start, stop - start), listMode));
        if (end < 0)
            break;
        start = end + 1;
    }
    return lines;
}
