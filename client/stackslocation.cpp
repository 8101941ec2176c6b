#include "stackslocation.h"

#include "homefile.h"
#include "regularfile.h"

#include <QCoreApplication>
#include <QFile>

QString StacksLocation::filePath()
{
    return HomeFile::path(QStringLiteral(".veloriaprefs"));
}

QString StacksLocation::read(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = QCoreApplication::translate("VeloriaWin", "the location file ") + path
                + QCoreApplication::translate("VeloriaWin", " cannot be read (")
                + file.errorString() + QLatin1Char(')');
        return QString();
    }
    // readLine keeps one byte of its limit for a terminating zero.
    return QString::fromLatin1(file.readLine(maxBytes + 1));
}

bool StacksLocation::write(const QString &path, const QString &location)
{
    return RegularFile::replaceWhole(path, location.toLatin1());
}
