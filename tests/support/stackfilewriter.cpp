/*
 * Every writer, encoder and maker here ignores its arguments and returns an empty value.
 * writeStackFileTo returns false and writes nothing.
 */
#include "stackfilewriter.h"

QByteArray writeStackHeader(const StackFileContents &)
{
    return {};
}

QByteArray writeStackFile(const StackFileContents &)
{
    return {};
}

bool writeStackFileTo(const QString &, const StackFileContents &)
{
    return false;
}

QVector<qint64> jpegOffsets(const QVector<QByteArray> &)
{
    return {};
}

QByteArray encodeJpeg(const QImage &, int)
{
    return {};
}

QImage makeTestImage(int, int, int)
{
    return {};
}

StackFileContents makeTestStack(int, bool, int, int)
{
    return {};
}
