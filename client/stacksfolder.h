#pragma once

#include <QString>

class QDir;

// The stacks folder: the folder "stacks" under the stacks location, holding
// one file per downloaded stack.
namespace StacksFolder {

/*!
    Points \a dir at the folder "stacks" under \a location, creating that
    folder (one level) when it is missing, with the listing settings every
    listing of the stacks folder uses. The location itself must be there: a
    location that has gone (a disk not mounted) is not made again, since
    stacks stored in a new, empty one would hide the ones kept there.

    Returns what keeps the folder from being used, as a sentence part for the
    user naming the folder and the reason; \a dir is then left as it was. An
    empty result means \a dir names a stacks folder that can be entered and
    listed.
*/
QString enter(QDir &dir, const QString &location);

} // namespace StacksFolder
