#include "urllauncher.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace UrlLauncher {

namespace {

// The browser reports nothing back: whatever openUrl() says, the caller goes on.
void openOnDesktop(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

Launcher &current()
{
    static Launcher launcher = openOnDesktop;
    return launcher;
}

} // namespace

void launchUrl(const QString &url)
{
    current()(url);
}

Launcher setLauncher(Launcher launcher)
{
    if (!launcher)
        launcher = openOnDesktop;
    return std::exchange(current(), std::move(launcher));
}

} // namespace UrlLauncher
