// Feeds arbitrary bytes to the reader of the location file ".veloriaprefs":
// the location is the file's first line, at most 999 bytes, unchanged, and a
// location without a line break written and read again comes back whole.

#include "fuzzcheck.h"
#include "stackslocation.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".veloriaprefs"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "no file to read");
        check(file.write(bytes) == bytes.size(), "a file cut short");
    }

    const QString location = StacksLocation::read(path);
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QByteArray line
        = bytes.left(lineEnd < 0 ? bytes.size() : lineEnd + 1).left(StacksLocation::maxBytes);
    check(location == QString::fromLatin1(line), "a location that is not the first line");

    const QString unbroken = location.section(QLatin1Char('\n'), 0, 0);
    check(StacksLocation::write(path, unbroken), "a location not stored");
    check(StacksLocation::read(path) == unbroken, "a stored location read back otherwise");
    return 0;
}
