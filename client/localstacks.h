#pragma once

#include <QString>

// What the user reads while the local stacks cannot take a download.
namespace LocalStacks {

/*!
    The status line while \a problem keeps the local stacks from use: the
    stacks folder, the location file, the local jobs file or its lock file,
    named with the reason (a sentence part from StacksFolder::enter(),
    StacksLocation::read() or LocalJobsStore).
*/
QString unavailableText(const QString &problem);

} // namespace LocalStacks
