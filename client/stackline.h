#pragma once

#include <QString>
#include <QStringList>

/*!
    A stack line as the program uses it: the listed text with its white space
    simplified, its words taken at single spaces (word 0 the slide, 1 the
    stage position x, 2 the stage position y). A missing word is empty.

    The text as listed (tabs, carriage returns and all) stays in the lists;
    only requests, previews and file names use this form.
*/
class StackLine {
public:
    explicit StackLine(const QString &listed);

    //! The simplified line: the stack's name and the file name of its stack file.
    QString text() const { return m_text; }
    //! Word \a k, or the empty text when the line has fewer words.
    QString word(int k) const;
    QString slide() const { return word(0); }

    //! Word 1 or 2 read as a whole decimal number; anything else counts as 0.
    float stageX() const { return stagePosition(word(1)); }
    float stageY() const { return stagePosition(word(2)); }

    //! \a word as a whole decimal number, or 0 when it is none (a decimal point, empty).
    static float stagePosition(const QString &word);

private:
    QString m_text;
    QStringList m_words;
};
