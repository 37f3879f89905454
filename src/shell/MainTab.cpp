#include "shell/MainTab.h"

#include "shell/Texts.h"

namespace vesk::shell {

MainTab startTabFor(const std::optional<QString> &stored)
{
    if (!stored)
        return MainTab::Home;
    if (*stored == QLatin1String("words"))
        return MainTab::Words;
    if (*stored == QLatin1String("games"))
        return MainTab::Games;
    if (*stored == QLatin1String("search"))
        return MainTab::Search;
    return MainTab::Home;
}

MainTab startTabFromDefaults()
{
    return startTabFor(storedText(QString::fromLatin1(kStartTabKey)));
}

} // namespace vesk::shell
