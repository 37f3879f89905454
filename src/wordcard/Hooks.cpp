/*
 * Supplies the opener that compares a URL's scheme in lower case and silently drops addresses
 * outside its three schemes.
 */
#include "wordcard/Hooks.h"

#include <QDesktopServices>

namespace vesk::wordcard {

UrlOpener systemUrlOpener()
{
    return [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto"))
            QDesktopServices::openUrl(url);
    };
}

} // namespace vesk::wordcard
