#pragma once

#include <QString>

// The program's name and version, the start of every window caption.
inline QString versionCaption()
{
    return QStringLiteral("Zelva 3-D 1.7");
}
