/*
 * Decides whether a name may be a stack file name. isSafeFileName keeps it to one non-empty path
 * component without null characters. isValid adds the line length bound, no line end, and no
 * leading '*' or ';'.
 */
#include "stackname.h"

#include "localjobsfile.h"

bool StackName::isSafeFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar::Null);
}

bool StackName::isValid(const QString &name)
{
    return isSafeFileName(name) && name.size() <= LocalJobsFile::longestLineText
        && !name.contains(QLatin1Char('\n')) && !name.startsWith(QLatin1Char('*'))
        && !name.startsWith(QLatin1Char(';'));
}
