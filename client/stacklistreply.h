#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Readers of the replies to a job or case selection. Each takes the reply
// text (replytext.h) and never looks beyond it; the server's content is not
// validated, so an error page is read like any other reply.

/*!
    The stack list of a job or case ("job select"): one stack line per text
    line, as listed (unchanged), up to the first empty line or the end of the
    text. The slide is the reply's first word.
*/
struct StackListReply {
    QString slide;
    QStringList lines;

    static StackListReply parse(const QString &text);
};

//! The text before the first space of \a text, or all of it when it has none.
QString firstWordOf(const QString &text);

//! The scope name of a "get scope" reply: the text less its last character.
QString scopeFromReply(const QString &text);

//! The number on the first line of a "get size" reply, when it is a decimal integer.
std::optional<int> stackSizeFromReply(const QString &text);
