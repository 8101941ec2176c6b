// Feeds arbitrary bytes to the reader of the job list reply, in job and in
// library mode. No read may leave the reply, every row must hold its eight
// texts with the job and strain cuts, and no more rows may come than the
// reply has lines.

#include "joblistreply.h"
#include "replyinput.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = replyInput(data, size);

    for (const char *mode : { "1", "2" }) {
        const bool jobs = mode[0] == '1';
        const QList<JobListLine> lines = parseJobListReply(text, QLatin1String(mode));
        check(lines.size() <= text.count(QLatin1Char('\n')) + 1, "more rows than lines");
        for (const JobListLine &line : lines) {
            for (const QString &word : { line.slide, line.name, line.time, line.key })
                check(word.simplified() == word && !word.contains(QLatin1Char(' ')),
                    "a word with white space");
            check(line.date.count(QLatin1Char('.')) >= 2, "a date without its points");
            check(!jobs || line.name.size() <= 10, "a job longer than 10 characters");
            check(jobs || line.name == line.slide, "a case that is not its slide");
            const QStringList row = line.rowTexts(text, QString(), QString());
            check(row.size() == 8 && row.at(7).isEmpty(), "a row without its eight texts");
            check(row.at(1).size() <= 12, "a strain longer than 12 characters");
        }
    }
    return 0;
}
