/*
 * Wraps the toast centre in a callback holding a QPointer, which turns null when the centre is
 * destroyed.
 */
#include "wordcard/ui/Services.h"

#include "ui/Toasts.h"

#include <QPointer>

namespace vesk::wordcard::ui {

Toaster toasterFor(vesk::ui::ToastCenter *center)
{
    QPointer<vesk::ui::ToastCenter> guarded(center);
    return [guarded](const Phrase &text, bool isError) {
        if (guarded)
            guarded->show(text, isError);
    };
}

} // namespace vesk::wordcard::ui
