#include "wordcard/ui/Services.h"

#include "ui/Toasts.h"

#include <QDesktopServices>
#include <QPointer>

namespace vesk::wordcard {

Toaster toasterFor(ui::ToastCenter *center)
{
    QPointer<ui::ToastCenter> guarded(center);
    return [guarded](const QString &text, bool isError) {
        if (guarded)
            guarded->show(text, isError);
    };
}

UrlOpener systemUrlOpener()
{
    return [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto"))
            QDesktopServices::openUrl(url);
    };
}

} // namespace vesk::wordcard
