#include "localjobsfile.h"

#include "homefile.h"
#include "regularfile.h"

#include <QIODevice>
#include <QSet>

#include <algorithm>

namespace {

// Null at the end of the input; a piece of a long line counts as a line.
QString readLine(QIODevice &in)
{
    // readLine keeps one byte of its limit for a terminating zero.
    QByteArray bytes = in.readLine(LocalJobsFile::maxLineBytes + 1);
    if (bytes.isEmpty())
        return QString();
    if (bytes.endsWith('\n')) {
        bytes.chop(1);
    } else if (bytes.size() == LocalJobsFile::maxLineBytes) {
        // A line that fills a read leaves its line feed to the next one, where
        // it would make an empty line naming no stack; it is taken here.
        char next = 0;
        if (in.peek(&next, 1) == 1 && next == '\n')
            in.skip(1);
    }
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

bool isJobLine(const QString &line)
{
    return line.startsWith(QLatin1Char('*'));
}

} // namespace

QString LocalJobsFile::filePath()
{
    return HomeFile::path(QStringLiteral(".localjobs"));
}

QList<LocalJob> LocalJobsFile::read(QIODevice &in)
{
    QList<LocalJob> jobs;
    QString line = readLine(in);
    if (line.isNull() || !isJobLine(line))
        return jobs;
    while (!line.isNull() && !line.startsWith(QLatin1Char(';'))) {
        if (isJobLine(line))
            jobs.append({ line.section(QLatin1Char('*'), 1, 1), {} });
        else
            jobs.last().stacks.append(line);
        line = readLine(in);
    }
    return jobs;
}

QList<LocalJob> LocalJobsFile::keepListed(const QList<LocalJob> &jobs, const QStringList &fileNames)
{
    const QSet<QString> present(fileNames.cbegin(), fileNames.cend());
    QList<LocalJob> kept;
    for (const LocalJob &job : jobs) {
        LocalJob k { job.name, job.stacks };
        k.stacks.removeDuplicates();
        k.stacks.removeIf([&present](const QString &stack) { return !present.contains(stack); });
        if (!k.stacks.isEmpty())
            kept.append(k);
    }
    return kept;
}

QList<LocalJob> LocalJobsFile::withStackFiled(
    const QList<LocalJob> &jobs, const QString &job, const QString &stack)
{
    QList<LocalJob> filed;
    bool placed = false;
    for (LocalJob j : jobs) {
        const bool held = j.stacks.removeAll(stack) > 0;
        if (!placed && j.name == job) {
            j.stacks.append(stack);
            placed = true;
        } else if (held && j.stacks.isEmpty()) {
            continue;
        }
        filed.append(j);
    }
    if (!placed)
        filed.append({ job, { stack } });
    return filed;
}

QList<LocalJob> LocalJobsFile::withUnlistedAdded(
    const QList<LocalJob> &jobs, const QString &job, const QStringList &stacks)
{
    QSet<QString> listed;
    for (const LocalJob &j : jobs)
        listed.unite(QSet<QString>(j.stacks.cbegin(), j.stacks.cend()));
    QStringList added;
    for (const QString &stack : stacks) {
        if (!listed.contains(stack)) {
            listed.insert(stack);
            added.append(stack);
        }
    }
    if (added.isEmpty())
        return jobs;
    QList<LocalJob> grown = jobs;
    const auto target = std::find_if(
        grown.begin(), grown.end(), [&job](const LocalJob &j) { return j.name == job; });
    if (target == grown.end())
        grown.append({ job, added });
    else
        target->stacks += added;
    return grown;
}

QList<LocalJob> LocalJobsFile::inListOrder(QList<LocalJob> jobs)
{
    const auto before
        = [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; };
    for (LocalJob &job : jobs) {
        job.stacks.removeDuplicates();
        std::stable_sort(job.stacks.begin(), job.stacks.end(), before);
    }
    std::stable_sort(jobs.begin(), jobs.end(),
        [&before](const LocalJob &a, const LocalJob &b) { return before(a.name, b.name); });
    return jobs;
}

QString LocalJobsFile::storedJobName(const QString &name)
{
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
