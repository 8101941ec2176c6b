#include "versioncheck.h"

#include "windowcaption.h"

namespace VersionCheck {

QString ownCaption()
{
    return versionCaption();
}

std::optional<QString> newerVersion(const QString &mine, const QString &reply)
{
    const QString theirs = reply.simplified();
    // QString's ordering is by UTF-16 values with a prefix sorting first; the
    // reply is Latin-1, so that is the order of its characters.
    if (mine.simplified() < theirs)
        return theirs;
    return std::nullopt;
}

QString offerText(const QString &theirs)
{
    return QStringLiteral("The newer version ") + theirs
        + QStringLiteral(" is available to download at Pallix website.\n"
                         "The old versions are not guaranteed to still work properly. "
                         "Do you want to\n"
                         "download the latest version?");
}

} // namespace VersionCheck
