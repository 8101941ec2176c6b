#include "stackslocation.h"

#include "homefile.h"
#include "reasontext.h"
#include "regularfile.h"
#include "windowtr.h"

#include <QFile>

#include <cerrno>

QString StacksLocation::filePath()
{
    return HomeFile::path(QStringLiteral(".veloriaprefs"));
}

QString StacksLocation::read(const QString &path, QString *problem)
{
    // Not a plain QFile::open(): a FIFO under the name would hold start-up
    // until something wrote to it.
    QFile file;
    QString reason;
    if (!RegularFile::openForReading(file, path, &reason)) {
        // Gone since it was found: as unreadable as any other.
        if (reason.isEmpty())
            reason = ReasonText::ofError(ENOENT);
        if (problem)
            *problem = windowTr("the location file ") + path + windowTr(" cannot be read")
                + ReasonText::inParentheses(reason);
        return QString();
    }
    // readLine keeps one byte of its limit for a terminating zero.
    return QString::fromLatin1(file.readLine(maxBytes + 1));
}

bool StacksLocation::write(const QString &path, const QString &location)
{
    return RegularFile::replaceWhole(path, location.toLatin1());
}
