/*
 * Picks the start tab from the user defaults the caller passes in; the mapping is kept apart from
 * the reading, so startTabFor also works on a text from elsewhere.
 */
#include "shell/MainTab.h"

#include "core/settings/Defaults.h"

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

MainTab startTabFromDefaults(const Defaults &defaults)
{
    return startTabFor(defaults.string(QString::fromLatin1(kStartTabKey)));
}

} // namespace vesk::shell
