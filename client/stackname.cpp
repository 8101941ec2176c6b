#include "stackname.h"

#include "localjobsfile.h"

bool StackName::isValid(const QString &name)
{
    // The line feed that ends the name's line counts towards one read.
    constexpr int longest = LocalJobsFile::maxLineBytes - 1;
    return !name.isEmpty() && name.size() <= longest && name != QLatin1String(".")
        && name != QLatin1String("..") && !name.contains(QLatin1Char('/'))
        && !name.contains(QChar::Null) && !name.contains(QLatin1Char('\n'))
        && !name.startsWith(QLatin1Char('*')) && !name.startsWith(QLatin1Char(';'));
}
