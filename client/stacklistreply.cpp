#include "stacklistreply.h"

#include <QStringView>
#include <QtDebug>

#include <algorithm>

StackListReply StackListReply::parse(const QString &text)
{
    StackListReply reply;
    reply.slide = slideOfReply(text);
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

QString slideOfReply(const QString &text)
{
    const auto wordEnd = std::find_if(text.cbegin(), text.cend(),
        [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\n'); });
    qsizetype end = wordEnd - text.cbegin();
    // A line ended by "\r\n" ends its word before the carriage return.
    if (wordEnd != text.cend() && *wordEnd == QLatin1Char('\n') && end > 0
        && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    // Measured before it is copied: a huge word would cost a copy in every
    // request, preview and page that names the slide.
    if (end > StackListReply::longestLine) {
        qWarning() << "Slide refused, its name is longer than any stack name:" << end
                   << "characters";
        return QStringLiteral("");
    }
    return text.left(end);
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
