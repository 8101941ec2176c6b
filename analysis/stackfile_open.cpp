/*
 * Opens stack files through RegularFile: full opens are capped at MaxFileSize, while header-only
 * opens take any size.
 */
#include "stackfile.h"

#include "regularfile.h"

namespace StackFile {

bool open(QFile &file, const QString &path, QString *problem)
{
    return RegularFile::openForReading(file, path, problem, MaxFileSize, tooLargeProblem());
}

bool openHeader(QFile &file, const QString &path)
{
    return RegularFile::openForReading(file, path);
}

} // namespace StackFile
