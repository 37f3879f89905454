/*
 * Wraps the toast centre, the shared speaker and the desktop's URL handling as plain functions for
 * the word screens.
 */
#include "wordcard/Services.h"

#include "platform/Speech.h"
#include "ui/Toasts.h"

#include <QDesktopServices>
#include <QPointer>

namespace vesk::wordcard {

Toaster toasterFor(ui::ToastCenter *center)
{
    // The returned function may outlive the centre; the pointer then reads null and the message is
    // dropped.
    QPointer<ui::ToastCenter> guarded(center);
    return [guarded](const QString &text, bool isError) {
        if (guarded)
            guarded->show(text, isError);
    };
}

void speakEnglish(const QString &word)
{
    platform::Speaker::shared().speak(word, QStringLiteral("en"));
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
