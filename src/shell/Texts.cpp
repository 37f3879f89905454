#include "shell/Texts.h"

#include "shell/standins/StandinTexts.h"

namespace vesk::shell {

QString localizedText(const char *key)
{
    return standin::localized(QString::fromLatin1(key));
}

std::optional<QString> storedText(const QString &key)
{
    return standin::storedText(key);
}

} // namespace vesk::shell
