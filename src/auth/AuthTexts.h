#pragma once

#include "core/i18n/Localization.h"

namespace vesk::auth {
// The interface text of a key in the current language.
inline QString text(const QString &key, const LocalizedArgs &args = {})
{
    return localized(key, args);
}
} // namespace vesk::auth
