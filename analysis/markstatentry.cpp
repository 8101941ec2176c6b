/*
 * Builds a mark's label and stat entry, and keeps a list of entries sorted by character codes.
 */
#include "markstatentry.h"

QString markLabel(int imageIndex, int markNumber)
{
    return QStringLiteral("%1.%2").arg(imageIndex).arg(markNumber);
}

QString markStatEntry(int imageIndex, int markNumber, float area, float perimeter)
{
    QString entry = QStringLiteral("%1.%2\nArea=%3 square \u00b5m\nPerimeter=%4 \u00b5m")
                        .arg(imageIndex)
                        .arg(markNumber)
                        .arg(double(area), 0, 'f', 2)
                        .arg(double(perimeter), 0, 'f', 2);
    // Image 5, mark 1 and area 3.14159 give "05.1\nArea=3.14 square µm".
    if (imageIndex <= 9)
        entry.prepend(QLatin1Char('0'));
    return entry;
}

void insertStatEntry(QStringList &list, const QString &entry)
{
    list.append(entry);
    // Code-unit order, not numeric: "05.10" before "05.2", "100.1" before "99.1".
    list.sort(Qt::CaseSensitive);
}
