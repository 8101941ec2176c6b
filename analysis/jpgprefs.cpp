#include "jpgprefs.h"

#include "homefile.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>

namespace JpgPrefs {

namespace {
// The location is the first line up to 999 bytes: readLine() keeps one byte
// of this limit for a terminating zero, so a longer line is cut after 999.
constexpr qint64 maxLineLength = 1000;
} // namespace

QString prefsPath()
{
    return HomeFile::path(QStringLiteral(".jpgprefs"));
}

Reading readLocation(QString &location, QString *problem)
{
    location.clear();
    QString reason;
    // Not a plain QFile::open(): a FIFO under the name would hold the save
    // until something wrote to it.
    QFile file;
    if (!RegularFile::openForReading(file, prefsPath(), &reason)) {
        if (reason.isEmpty())
            return Reading::Missing;
        if (problem)
            *problem = reason;
        return Reading::Unreadable;
    }
    location = QString::fromLatin1(file.readLine(maxLineLength));
    return Reading::Read;
}

bool writeLocation(const QString &location)
{
    // An empty file left by a full disk would count as a choice made.
    return RegularFile::replaceWhole(prefsPath(), location.toLatin1());
}

QString safeFolderName(const QString &stackName)
{
    QString name = stackName;
    name.replace(u'/', u'_');
    name.replace(u'\\', u'_');
    name.replace(QChar(0), u'_');
    if (name.isEmpty())
        return QStringLiteral("_");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.replace(u'.', u'_');
    return name;
}

QString imageFileName(int index)
{
    return QString::number(index + 1) + QStringLiteral(".jpg");
}

bool holdsSavedStack(const QDir &folder, int imageCount)
{
    // The default listing: every entry whose name does not begin with a point.
    const QStringList entries = folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    return entries.size() == imageCount;
}

} // namespace JpgPrefs
