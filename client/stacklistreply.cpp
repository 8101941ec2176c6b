#include "stacklistreply.h"

#include <QStringView>
#include <QtDebug>

StackListReply StackListReply::parse(const QString &text)
{
    StackListReply reply;
    reply.slide = firstWordOf(text);
    // The piece after the last line end is a line too; an empty one ends the list.
    const QStringView all(text);
    for (qsizetype begin = 0; begin <= all.size();) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), begin);
        if (end < 0)
            end = all.size();
        if (end == begin)
            break;
        // Measured before it is copied: a huge line costs no text of its own.
        if (end - begin > longestLine)
            ++reply.refusedLines;
        else
            reply.lines.append(text.mid(begin, end - begin));
        begin = end + 1;
    }
    if (reply.refusedLines > 0)
        qWarning() << "Stack lines refused, longer than any stack name:" << reply.refusedLines;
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
