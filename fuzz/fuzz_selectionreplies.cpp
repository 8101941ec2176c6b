// Feeds arbitrary bytes to the readers of the replies to a job or case
// selection: the stack list, the scope and the stack size, and the stack
// lines made from the list. No read may leave the reply, the listed lines
// must be its whole, non-empty lines no longer than a stack name, in order,
// and the slide one word of the first line, no longer than a stack name.

#include "librarysearch.h"
#include "replyinput.h"
#include "serverrequests.h"
#include "stackline.h"
#include "stacklistreply.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The warning about long lines, on most inputs, would drown the log.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = replyInput(data, size);

    const StackListReply reply = StackListReply::parse(text);
    check(text.startsWith(reply.slide), "a slide that does not begin the reply");
    check(!reply.slide.contains(QLatin1Char(' ')), "a slide with a space");
    check(!reply.slide.contains(QLatin1Char('\n')), "a slide with a line end");
    check(reply.slide.size() <= StackListReply::longestLine, "a slide longer than a stack name");
    QStringList shortLines;
    int longLines = 0;
    for (const QString &piece : text.split(QLatin1Char('\n'))) {
        if (piece.isEmpty())
            break;
        if (piece.size() > StackListReply::longestLine)
            ++longLines;
        else
            shortLines.append(piece);
    }
    check(reply.lines == shortLines, "the listed lines are not the reply's short lines");
    check(reply.refusedLines == longLines, "a refused count that is not the long lines'");
    for (const QString &line : reply.lines) {
        check(!line.isEmpty(), "an empty line listed");
        check(!line.contains(QLatin1Char('\n')), "a line with a line end");

        const StackLine stack(line);
        check(!stack.slide().contains(QLatin1Char(' ')), "a stack word with a space");
        check(stackLineQuery(line).count(QStringLiteral("%20")) >= 2, "a query without its joins");
        (void)stack.stageX();
        (void)stack.stageY();
    }

    const QString scope = scopeFromReply(text);
    check(scope.size() == qMax<qsizetype>(0, text.size() - 1), "a scope of the wrong length");
    (void)stackSizeFromReply(text);
    check(!librarySearchUrl(QStringLiteral("host"), reply.slide).contains(QLatin1Char('#')),
        "a search page with a fragment");
    return 0;
}
