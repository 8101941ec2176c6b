// Feeds arbitrary bytes to the reader of the local jobs file, and checks the
// writer's round trip: a list of jobs whose stack names pass the stack name
// rule, written and read again, comes back with every job and every stack
// in its place. The same bytes are also taken as such a list, one name a
// line ("*" starting a job), so names the reader never gives are tried too.

#include "fuzzcheck.h"
#include "localjobsfile.h"
#include "stackname.h"

#include <QBuffer>
#include <QList>

#include <cstdint>

namespace {

QList<LocalJob> readBytes(QByteArray bytes)
{
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    return LocalJobsFile::read(in);
}

// The jobs as the reader sees them again: each job's name cut as the writer
// stores it and up to a second "*"; stacks that break the rule left out.
QList<LocalJob> storable(const QList<LocalJob> &jobs, QList<LocalJob> *expected)
{
    QList<LocalJob> kept;
    for (const LocalJob &job : jobs) {
        LocalJob k { job.name, {} };
        for (const QString &stack : job.stacks) {
            if (StackName::isValid(stack))
                k.stacks.append(stack);
        }
        kept.append(k);
        k.name = k.name.left(LocalJobsFile::longestJobName).section(QLatin1Char('*'), 0, 0);
        expected->append(k);
    }
    return kept;
}

void checkRoundTrip(const QList<LocalJob> &jobs)
{
    QList<LocalJob> expected;
    const QList<LocalJob> kept = storable(jobs, &expected);
    check(readBytes(LocalJobsFile::format(kept)) == expected,
        "written jobs that do not read back as written");
}

// One name a line; a line beginning with "*" names a job, any other a stack
// of the job above (of a job with an empty name before the first).
QList<LocalJob> linesAsJobs(const QByteArray &bytes)
{
    QList<LocalJob> jobs;
    for (const QByteArray &line : bytes.split('\n')) {
        const QString text = QString::fromLatin1(line);
        if (text.startsWith(QLatin1Char('*')))
            jobs.append({ text.mid(1), {} });
        else if (jobs.isEmpty())
            jobs.append({ QString(), { text } });
        else
            jobs.last().stacks.append(text);
    }
    return jobs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QList<LocalJob> read = readBytes(bytes);
    for (const LocalJob &job : read) {
        check(!job.name.contains(QLatin1Char('*')) && !job.name.contains(QLatin1Char('\n')),
            "a job name holding a star or a line feed");
        for (const QString &stack : job.stacks) {
            check(!stack.startsWith(QLatin1Char('*')) && !stack.startsWith(QLatin1Char(';')),
                "a job or end line read as a stack");
            check(stack.size() <= LocalJobsFile::maxLineBytes, "a stack line longer than a read");
        }
    }
    checkRoundTrip(read);
    checkRoundTrip(linesAsJobs(bytes));
    return 0;
}
