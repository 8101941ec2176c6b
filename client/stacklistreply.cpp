#include "stacklistreply.h"

StackListReply StackListReply::parse(const QString &text)
{
    StackListReply reply;
    reply.slide = firstWordOf(text);
    // The piece after the last line end is a line too; an empty one ends the list.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            break;
        reply.lines.append(line);
    }
    return reply;
}

QString firstWordOf(const QString &text)
{
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    return space < 0 ? text : text.left(space);
}

QString scopeFromReply(const QString &text)
{
    // The server ends the name with one character (a line end) that is no part of it.
    QString scope = text;
    scope.chop(1);
    return scope;
}

std::optional<int> stackSizeFromReply(const QString &text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    bool ok = false;
    const int size = (end < 0 ? text : text.left(end)).toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return size;
}
