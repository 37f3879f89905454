#include "shell/Texts.h"

#include "core/i18n/Localization.h"
#include "core/settings/Defaults.h"

namespace vesk::shell {

QString localizedText(const char *key)
{
    return vesk::localized(QString::fromLatin1(key));
}

std::optional<QString> storedText(const QString &key)
{
    return Defaults::shared().string(key);
}

} // namespace vesk::shell
