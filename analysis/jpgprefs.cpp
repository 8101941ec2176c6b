#include "jpgprefs.h"

#include "homefile.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>

namespace JpgPrefs {

namespace {
// The old reader's buffer; a longer line is cut here.
constexpr qint64 maxLineLength = 1000;
} // namespace

QString prefsPath()
{
    return HomeFile::path(QStringLiteral(".jpgprefs"));
}

bool readLocation(QString &location)
{
    QFile file(prefsPath());
    if (!file.exists())
        return false;
    location.clear();
    if (file.open(QIODevice::ReadOnly))
        location = QString::fromLatin1(file.readLine(maxLineLength));
    return true;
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
