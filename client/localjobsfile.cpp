#include "localjobsfile.h"

#include "homefile.h"
#include "regularfile.h"

#include <QHash>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

// The next line of bytes from pos on, as one read of the file takes it:
// false at the end. A piece of a long line counts as a line.
bool nextLine(const QByteArray &bytes, qsizetype &pos, QString *line)
{
    if (pos >= bytes.size())
        return false;
    const char *start = bytes.constData() + pos;
    const qsizetype limit = std::min(bytes.size() - pos, qsizetype(LocalJobsFile::maxLineBytes));
    const char *lineFeed = static_cast<const char *>(std::memchr(start, '\n', size_t(limit)));
    const qsizetype length = lineFeed ? lineFeed - start : limit;
    pos += length + (lineFeed ? 1 : 0);
    // A line that fills a read leaves its line feed to the next one, where
    // it would make an empty line naming no stack; it is taken here.
    if (!lineFeed && length == LocalJobsFile::maxLineBytes && pos < bytes.size()
        && bytes.at(pos) == '\n')
        ++pos;
    *line = QString::fromLatin1(start, length);
    return true;
}

bool isJobLine(const QString &line)
{
    return line.startsWith(QLatin1Char('*'));
}

bool before(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a, b) < 0;
}

// Where a new job named name goes among jobs in list order: after every
// job that does not come after it.
QList<LocalJob>::iterator jobPlace(QList<LocalJob> &jobs, const QString &name)
{
    return std::upper_bound(jobs.begin(), jobs.end(), name,
        [](const QString &n, const LocalJob &job) { return before(n, job.name); });
}

// Adds stack to stacks in list order; the stacks hold it not yet.
void insertInOrder(QStringList &stacks, const QString &stack)
{
    stacks.insert(std::upper_bound(stacks.begin(), stacks.end(), stack, before), stack);
}

// Adds stacks to the first job named job, or to a new job in its place in
// list order; none of them is held by that job yet.
void addInOrder(QList<LocalJob> &jobs, const QString &job, const QStringList &stacks)
{
    auto target = std::find_if(
        jobs.begin(), jobs.end(), [&job](const LocalJob &j) { return j.name == job; });
    if (target == jobs.end())
        target = jobs.insert(jobPlace(jobs, job), { job, {} });
    for (const QString &stack : stacks)
        insertInOrder(target->stacks, stack);
}

} // namespace

QString LocalJobsFile::filePath()
{
    return HomeFile::path(QStringLiteral(".localjobs"));
}

QList<LocalJob> LocalJobsFile::read(const QByteArray &bytes)
{
    QList<LocalJob> jobs;
    qsizetype pos = 0;
    QString line;
    if (!nextLine(bytes, pos, &line) || !isJobLine(line))
        return jobs;
    do {
        if (line.startsWith(QLatin1Char(';')))
            break;
        if (isJobLine(line))
            jobs.append({ line.section(QLatin1Char('*'), 1, 1), {} });
        else
            jobs.last().stacks.append(line);
    } while (nextLine(bytes, pos, &line));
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
    return withListFiled(jobs, { { job, { stack } } });
}

QList<LocalJob> LocalJobsFile::withListFiled(
    const QList<LocalJob> &jobs, const QList<LocalJob> &listed)
{
    // Each listed stack and the job that takes it; a stack listed twice
    // goes where it was listed first.
    QHash<QString, QString> wanted;
    for (const LocalJob &job : listed) {
        for (const QString &stack : job.stacks) {
            if (!wanted.contains(stack))
                wanted.insert(stack, job.name);
        }
    }
    if (wanted.isEmpty())
        return jobs;
    QSet<QString> jobNames;
    QSet<QString> placed;
    QList<LocalJob> filed;
    filed.reserve(jobs.size());
    bool moved = false;
    for (const LocalJob &job : jobs) {
        const bool firstOfName = !jobNames.contains(job.name);
        jobNames.insert(job.name);
        // Copied only when one of its stacks goes.
        LocalJob kept { job.name, {} };
        bool dropped = false;
        for (qsizetype k = 0; k < job.stacks.size(); ++k) {
            const QString &stack = job.stacks.at(k);
            const auto want = wanted.constFind(stack);
            if (want == wanted.cend()) {
                if (dropped)
                    kept.stacks.append(stack);
                continue;
            }
            // Kept once, in the first job of its listed job's name.
            if (firstOfName && *want == job.name && !placed.contains(stack)) {
                placed.insert(stack);
                if (dropped)
                    kept.stacks.append(stack);
                continue;
            }
            if (!dropped)
                kept.stacks = job.stacks.mid(0, k);
            dropped = true;
        }
        if (!dropped) {
            filed.append(job);
            continue;
        }
        moved = true;
        // A job that the move leaves without stacks goes.
        if (!kept.stacks.isEmpty())
            filed.append(kept);
    }
    for (const LocalJob &job : listed) {
        QStringList added;
        for (const QString &stack : job.stacks) {
            if (wanted.value(stack) == job.name && !placed.contains(stack)) {
                placed.insert(stack);
                added.append(stack);
            }
        }
        if (!added.isEmpty()) {
            addInOrder(filed, job.name, added);
            moved = true;
        }
    }
    return moved ? filed : jobs;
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
    addInOrder(grown, job, added);
    return grown;
}

QString LocalJobsFile::storedJobName(const QString &name)
{
    return name.left(longestJobName);
}

QByteArray LocalJobsFile::format(const QList<LocalJob> &jobs)
{
    // Sized first and filled in place: a file of many thousand lines is
    // formatted for every stack that is stored.
    qsizetype size = 1;
    for (const LocalJob &job : jobs) {
        size += std::min(job.name.size(), qsizetype(longestJobName)) + 2;
        for (const QString &stack : job.stacks)
            size += stack.size() + 1;
    }
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    const auto put = [&out](QStringView text) {
        // As toLatin1(): a character beyond Latin-1 becomes "?".
        for (const QChar c : text)
            *out++ = c.unicode() < 0x100 ? char(c.unicode()) : '?';
        *out++ = '\n';
    };
    for (const LocalJob &job : jobs) {
        // A longer job line would be read in pieces, and a piece that begins
        // with ";" would end the file for the reader.
        *out++ = '*';
        put(QStringView(job.name).left(longestJobName));
        for (const QString &stack : job.stacks)
            put(stack);
    }
    *out = ';';
    return bytes;
}

bool LocalJobsFile::write(const QString &path, const QList<LocalJob> &jobs)
{
    return RegularFile::replaceWhole(path, format(jobs));
}
