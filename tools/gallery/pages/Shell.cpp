// Gallery pages of the application shell: the splash, the tab shell on each tab (the tab bar's
// four selections) and a sheet over it. Other areas' screens show as their stand-ins until
// they land.
#include "../Gallery.h"

#include "shell/MainTabView.h"
#include "shell/RootView.h"
#include "shell/standins/StandinServices.h"

using namespace vesk::shell;
using namespace vesk::shell::ui;

namespace vesk::gallery {

namespace {

constexpr QSize kWindow(1100, 760);

ShellServices services()
{
    // Never restored: the session stays loading, which is what the splash shows.
    static standin::StandinSet standins;
    return standins.services();
}

void registerShellPages(Registry &registry)
{
    registry.add({QStringLiteral("shell-splash"), kWindow, [] { return new RootView(services()); }});
    const std::pair<MainTab, const char *> tabs[] = {
        {MainTab::Home, "home"}, {MainTab::Words, "words"}, {MainTab::Games, "games"}, {MainTab::Search, "search"}};
    for (const auto &[tab, name] : tabs) {
        const MainTab selected = tab;
        registry.add({QStringLiteral("shell-tabs-%1").arg(QLatin1String(name)), kWindow, [selected] {
                          auto *view = new MainTabView(services());
                          view->setTab(selected);
                          return view;
                      }});
    }
    registry.add({QStringLiteral("shell-add-sheet"), kWindow, [] { return new MainTabView(services()); },
                  [](QWidget *view) { static_cast<MainTabView *>(view)->showAdd(); }});
}

} // namespace

VESK_GALLERY_PAGES(registerShellPages)

} // namespace vesk::gallery
