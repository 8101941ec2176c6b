// Feeds arbitrary bytes to the reader of the saved-stacks file ".jpgprefs" in
// a home folder of its own: the location is the file's first line, at most
// 999 bytes, line end included, and a location without a line end written
// and read again comes back whole.

#include "fuzzcheck.h"
#include "jpgprefs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir home;
    static const bool homeSet = qputenv("HOME", home.path().toLocal8Bit());
    check(homeSet && QDir::homePath() == home.path(), "no home of its own");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(JpgPrefs::prefsPath());
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "no file to read");
        check(file.write(bytes) == bytes.size(), "a file cut short");
    }

    QString location;
    check(JpgPrefs::readLocation(location) == JpgPrefs::Reading::Read, "a file that is not read");
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QByteArray line = bytes.left(lineEnd < 0 ? bytes.size() : lineEnd + 1).left(999);
    check(location == QString::fromLatin1(line), "a location that is not the first line");

    // The file is written only while it is missing.
    check(QFile::remove(JpgPrefs::prefsPath()), "the file stays");
    const QString unbroken = location.section(QLatin1Char('\n'), 0, 0);
    check(JpgPrefs::writeLocation(unbroken), "a location not stored");
    QString back;
    check(JpgPrefs::readLocation(back) == JpgPrefs::Reading::Read && back == unbroken,
        "a stored location read back otherwise");
    return 0;
}
