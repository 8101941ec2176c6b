#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reader of the job list reply ("connect"). It takes the reply text
// (replytext.h) and never looks beyond it; the server's content is not
// validated, so short or odd lines give rows with empty texts.

/*!
    One line of the job list reply, read in list mode "1" (jobs) or any other
    mode (library cases): the slide to look up in the slide database, the
    text of the list's first column, the date as month, day and year joined
    by points, the time as sent and the key the time sort orders by.
*/
struct JobListLine {
    QString slide;
    QString name;
    QString date;
    QString time;
    QString key;

    static JobListLine parse(const QString &line, const QString &listMode);

    /*!
        The eight texts of the line's row: name, strain (cut to 12
        characters), sex, age, date, time, key and an empty one. Strain, sex
        and age come from the slide database.
    */
    QStringList rowTexts(const QString &strain, const QString &sex, const QString &age) const;
};

/*!
    The lines of a job list reply, up to the first empty line (before any
    simplification) or the end of the text; a last line without its line
    end counts.
*/
QList<JobListLine> parseJobListReply(const QString &text, const QString &listMode);

//! "01" to "12" for the three-letter English month names, exactly; any other text unchanged.
QString monthNumber(const QString &month);
