/*
 * Hands valid URLs to Qt's desktop services; invalid ones give false untried.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>

namespace brovan {

bool DesktopUrlLauncher::open(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace brovan
