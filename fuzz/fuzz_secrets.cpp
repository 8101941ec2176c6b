// Feeds arbitrary bytes to the reader of the secrets file's lines: a value
// found is trimmed and stands whole on a line of the file, after its key.

#include "fuzzcheck.h"
#include "settings.h"

#include <QBuffer>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Read as text, so carriage returns may be gone from the lines before
    // their bytes are decoded: "\xd0\r\x8a" reads as one character.
    const QString text = QString::fromUtf8(bytes);
    const QString withoutReturns = QString::fromUtf8(QByteArray(bytes).replace('\r', QByteArray()));
    for (const char *key : { "list_password", "db_password" }) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly | QIODevice::Text);
        const QString value = Settings::secretIn(in, QLatin1String(key));
        check(value == value.trimmed(), "a secret with white space around it");
        check(!value.contains(QLatin1Char('\n')), "a secret over two lines");
        check(value.isEmpty() || text.contains(value) || withoutReturns.contains(value),
            "a secret the file does not hold");
    }
    return 0;
}
