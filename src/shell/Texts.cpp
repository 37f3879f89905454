/*
 * Turns a Latin-1 key into a QString for the core lookup.
 */
#include "shell/Texts.h"

#include "core/i18n/Localization.h"

namespace vesk::shell {

QString localizedText(const char *key)
{
    return vesk::localized(QString::fromLatin1(key));
}

} // namespace vesk::shell
