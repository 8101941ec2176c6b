/*
 * Turns the local jobs file's bytes into jobs and back: read() takes the lines
 * LocalJobsEdit::lines() splits out, and format() writes the same Latin-1 form ending in ";",
 * which write() hands to RegularFile::replaceWhole.
 */
#include "localjobsfile.h"

#include "homefile.h"
#include "localjobsedit.h"
#include "regularfile.h"

#include <QIODevice>
#include <QSet>

QString LocalJobsFile::filePath()
{
    return HomeFile::path(QStringLiteral(".localjobs"));
}

QList<LocalJob> LocalJobsFile::read(const QByteArray &bytes)
{
    QList<LocalJob> jobs;
    // lines() yields nothing when the first line is not a job line, so a stack line always finds a
    // job already appended for last().
    for (const LocalJobsEdit::Line &line : LocalJobsEdit::lines(bytes)) {
        const QString text = QString::fromLatin1(line.text.data(), qsizetype(line.text.size()));
        if (line.job)
            jobs.append({ text, {} });
        else
            jobs.last().stacks.append(text);
    }
    return jobs;
}

QList<LocalJob> LocalJobsFile::read(QIODevice &in)
{
    return read(in.readAll());
}

QList<LocalJob> LocalJobsFile::keepListed(const QList<LocalJob> &jobs, const QStringList &fileNames)
{
    const QSet<QString> present(fileNames.cbegin(), fileNames.cend());
    QList<LocalJob> kept;
    for (const LocalJob &job : jobs) {
        LocalJob k { job.name, job.stacks };
        // Keeps each name where it first appears: stacks a, b, a, c with only a and c present
        // leave a, c.
        k.stacks.removeDuplicates();
        k.stacks.removeIf([&present](const QString &stack) { return !present.contains(stack); });
        if (!k.stacks.isEmpty())
            kept.append(k);
    }
    return kept;
}

QString LocalJobsFile::storedJobName(const QString &name)
{
    // A name of 120 characters keeps its first 98.
    return name.left(longestJobName);
}

QByteArray LocalJobsFile::format(const QList<LocalJob> &jobs)
{
    QByteArray bytes;
    for (const LocalJob &job : jobs) {
        // A longer job line would be read in pieces, and a piece that begins
        // with ";" would end the file for the reader.
        bytes += '*' + storedJobName(job.name).toLatin1() + '\n';
        for (const QString &stack : job.stacks)
            bytes += stack.toLatin1() + '\n';
    }
    bytes += ';';
    return bytes;
}

bool LocalJobsFile::write(const QString &path, const QList<LocalJob> &jobs)
{
    return RegularFile::replaceWhole(path, format(jobs));
}
