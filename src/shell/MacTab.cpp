/*
 * Picks the start tab from a stored text: startTabFromDefaults reads it through storedText and
 * startTabFor maps it, so a missing or unknown value opens Home.
 */
#include "shell/MacTab.h"

#include "shell/Texts.h"

namespace vesk::shell {

MacTab startTabFor(const std::optional<QString> &stored)
{
    if (!stored)
        return MacTab::Home;
    if (*stored == QLatin1String("words"))
        return MacTab::Words;
    if (*stored == QLatin1String("games"))
        return MacTab::Games;
    if (*stored == QLatin1String("search"))
        return MacTab::Search;
    return MacTab::Home;
}

MacTab startTabFromDefaults()
{
    return startTabFor(storedText(QString::fromLatin1(kStartTabKey)));
}

} // namespace vesk::shell
