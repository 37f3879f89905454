// Gallery pages of the application shell: the splash, the tab shell on each tab (the tab bar's
// four selections) and a sheet over it. Other areas' screens show as their stand-ins until
// they land.
#include "../Gallery.h"

#include "MemorySecretStore.h"
#include "core/net/APIClient.h"
#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"
#include "StandinServices.h"

using namespace vesk::shell;
using namespace vesk::shell::ui;

namespace vesk::gallery {

namespace {

constexpr QSize kWindow(1100, 760);

ShellServices services()
{
    // Never restored: the session stays loading, which is what the splash shows.
    static APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9/api")), std::make_unique<test::MemorySecretStore>());
    static standin::StandinSet standins(client, pageDefaults());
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
