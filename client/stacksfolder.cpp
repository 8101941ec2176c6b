#include "stacksfolder.h"

#include "reasontext.h"
#include "windowtr.h"

#include <QDir>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

QString because(int error)
{
    return ReasonText::inParentheses(ReasonText::ofError(error));
}

// Looking up "." inside the folder takes the right to enter it, as reaching
// any of its files would; 0 or the reason it fails.
int enterError(const QByteArray &path)
{
    struct stat status { };
    return ::stat((path + "/.").constData(), &status) == 0 ? 0 : errno;
}

int listError(const QByteArray &path)
{
    DIR *listing = ::opendir(path.constData());
    if (!listing)
        return errno;
    ::closedir(listing);
    return 0;
}

} // namespace

namespace StacksFolder {

QString enter(QDir &dir, const QString &location)
{
    // An empty path would mean the working folder, which nobody chose.
    if (location.isEmpty())
        return windowTr("no stacks location is chosen");
    const QString base = QFileInfo(location).absoluteFilePath();
    if (const int error = enterError(QFile::encodeName(base)))
        return windowTr("the stacks location ") + base + windowTr(" cannot be entered")
            + because(error);

    const QString stacks = base + QStringLiteral("/stacks");
    const QByteArray path = QFile::encodeName(stacks);
    struct stat status { };
    if (::stat(path.constData(), &status) != 0 && errno == ENOENT
        && ::mkdir(path.constData(), 0777) != 0)
        return windowTr("the stacks folder ") + stacks + windowTr(" cannot be created")
            + because(errno);
    if (const int error = enterError(path))
        return windowTr("the stacks folder ") + stacks + windowTr(" cannot be entered")
            + because(error);
    if (const int error = listError(path))
        return windowTr("the stacks folder ") + stacks + windowTr(" cannot be listed")
            + because(error);

    dir.setPath(stacks);
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
    return QString();
}

} // namespace StacksFolder
