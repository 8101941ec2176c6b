#pragma once

#include "localjobsfile.h"

#include <QByteArray>
#include <QList>

#include <string_view>
#include <vector>

// Changes to the local jobs file made on its bytes as read: no line becomes
// a string of its own, and only the lines an edit places among are collated,
// so that one change costs about a read and a write of the file, however
// long the list has grown.
namespace LocalJobsEdit {

// One line as the reader takes it (a piece of a longer one included),
// pointing into the bytes it was read from: a job line's text is its job
// name, from the first "*" to the next "*" or the line's end.
struct Line {
    std::string_view text;
    bool job = false;
};

// The lines up to the end line ";" or the end of bytes; none when the first
// line is not a job line.
std::vector<Line> lines(const QByteArray &bytes);

// How an edit places the stacks it is given.
enum class Placing {
    // Under the job given alone: taken out of every other job (a job it
    // leaves without stacks goes) and kept once in the first job of that
    // name. A downloaded stack belongs where it was downloaded for.
    Filed,
    // Under the job given only when no job lists them yet; listed stacks
    // stay where they are.
    AddedIfUnlisted,
};

struct Edit {
    Placing placing = Placing::Filed;
    // Each job and the stacks placed under it; a stack named twice goes
    // where it is named first.
    QList<LocalJob> stacks;
};

/*!
    The bytes the writer stores for the jobs of \a bytes with \a edit made,
    or a null array when the edit changes nothing. The file's jobs are taken
    to be in list order, as the writer leaves them: what the edit adds goes
    where a search of that order puts it (a new job among the jobs, a stack
    among its job's stacks), so nothing else is collated or moved.
*/
QByteArray edited(const QByteArray &bytes, const Edit &edit);

} // namespace LocalJobsEdit
