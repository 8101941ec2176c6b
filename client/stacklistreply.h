#pragma once

#include "localjobsfile.h"

#include <QString>
#include <QStringList>

#include <optional>

// Readers of the replies to a job or case selection. Each takes the reply
// text (replytext.h) and never looks beyond it; the server's content is not
// validated beyond the length of a stack line, so an error page is read like
// any other reply.

/*!
    The stack list of a job or case ("job select"): one stack line per text
    line, as listed (unchanged), up to the first empty line or the end of the
    text. The slide is the reply's first word.

    A line longer than any stack name can be names no stack: it is counted
    in refusedLines instead of listed, and the reply warns once on the console.
*/
struct StackListReply {
    //! The longest line listed, as long as a stack name may be (StackName::isValid).
    static constexpr qsizetype longestLine = LocalJobsFile::longestLineText;

    QString slide;
    QStringList lines;
    int refusedLines = 0;

    static StackListReply parse(const QString &text);
};

/*!
    The slide a "job select" or "get slide" reply names: its first word, which
    ends at the first space or line end ("\n", or "\r\n") or with the text.
    A word longer than StackListReply::longestLine is no slide name: the
    empty text instead, and one console warning.
*/
QString slideOfReply(const QString &text);

//! The scope name of a "get scope" reply: the text less its last character.
QString scopeFromReply(const QString &text);

//! The number on the first line of a "get size" reply, when it is a decimal integer.
std::optional<int> stackSizeFromReply(const QString &text);
