#pragma once

#include "core/i18n/Localization.h"
#include "ui/Toasts.h"

#include <QScopeGuard>

namespace vesk::test {

// Switches the interface to Russian as the application switches it, the toast on screen said
// again; English comes back when the returned guard goes.
[[nodiscard]] inline auto switchToRussian(vesk::ui::ToastCenter &toasts)
{
    Localization::shared().setCurrentLang(AppLang::ru);
    toasts.sayAgain();
    return qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
}

} // namespace vesk::test
