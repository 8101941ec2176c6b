#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QIODevice;

// One job of the local list: its name and the names of its stack files.
struct LocalJob {
    QString name;
    QStringList stacks;

    bool operator==(const LocalJob &other) const
    {
        return name == other.name && stacks == other.stacks;
    }
};

// The local jobs file ".localjobs", Latin-1 text:
//   "*" job name LF, then one stack file name LF per stack of that job, ...,
//   and ";" with no line feed at the very end.
// Every copy of this program on the home reads and writes it, earlier
// versions among them, so its form is fixed byte for byte.
namespace LocalJobsFile {

// The longest piece one read takes; a longer line is read as several lines.
constexpr int maxLineBytes = 99;

// "~/.localjobs".
QString filePath();

// Reads the jobs in file order, every stack line kept whether or not its file
// exists. A job name runs from the first "*" to the next "*" or the line's end;
// one trailing line feed is dropped from each line and nothing else (a carriage
// return stays). Reading stops at a line that begins with ";" or at the end.
// A first line that is not a job line gives no jobs.
QList<LocalJob> read(const QByteArray &bytes);
// As read(bytes), with what is left of in.
QList<LocalJob> read(QIODevice &in);

// Keeps only the stacks whose names are in fileNames (case-sensitive), each
// once in its job, then drops the jobs left without a stack.
QList<LocalJob> keepListed(const QList<LocalJob> &jobs, const QStringList &fileNames);

// The longest text of a line that one read takes whole; its line feed, left
// to the next read, is taken with it.
constexpr int longestLineText = maxLineBytes;

// The longest job name a job line holds whole: "*" and the name in one read.
constexpr int longestJobName = longestLineText - 1;

// The job name as a job line holds it: cut to longestJobName characters. A
// list item named so matches the job read back from the file.
QString storedJobName(const QString &name);

// The bytes the writer stores for jobs, in the order given; a longer job name
// is cut to longestJobName. Stack names are written as they are, so only
// names that StackName::isValid takes read back as themselves.
QByteArray format(const QList<LocalJob> &jobs);

// Replaces the file at path as a whole; the old file stays when this fails.
bool write(const QString &path, const QList<LocalJob> &jobs);

} // namespace LocalJobsFile
