// Gallery pages of the account sheet and the tutorials: the profile's root page with
// statistics, the edit, password, language and help pages, an explanation sheet, the tutorials
// list and each tutorial's page (the demonstration rendered once it has loaded).
#include "../Gallery.h"

#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "MemorySecretStore.h"
#include "core/net/APIClient.h"
#include "core/Shared.h"
#include "core/i18n/Localization.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Defaults.h"
#include "profile/ui/DemoWebView.h"
#include "TestModules.h"
#include "profile/ui/ProfileView.h"
#include "profile/ui/StatInfoSheet.h"
#include "profile/ui/TutorialsSheet.h"
#include "ui/Toasts.h"

#include <QDeadlineTimer>
#include <QDir>

#include <optional>

namespace vesk::gallery {

namespace {

// Registers a factory for each page, and builds nothing until the gallery calls one. The profile
// pages share one ProfileWorld, made on first use, which holds a fixed signed-in user and lends
// each ProfileView pointers to its client, stores and toasts. The statistics come from a coroutine
// that returns constants, so the root page fills in without a request. The tutorial pages need the
// world only for the texts it installs, and finish with a step that runs the event loop while the
// demonstration loads.
struct ProfileWorld
{
    ProfileWorld()
    {
        // The first page set to be built installs its texts and later ones leave them alone. The
        // slot is given the address of a member, so this object has to live as long as the pages
        // do.
        if (!SharedSlot<Localization>::installed())
            Localization::setShared(&texts);
        // Built in the constructor body rather than as a plain member, because it takes the shared
        // texts, which are only sure to be installed after the check above.
        settings = std::make_unique<AppSettings>(pageDefaults(), Localization::shared());
        auth::AuthUser user;
        user.id = QStringLiteral("u1");
        user.email = QStringLiteral("alex@vesk.app");
        user.name = QStringLiteral("Alex");
        user.nativeLangCode = QStringLiteral("ru");
        user.targetLangLevel = QStringLiteral("B1");
        user.profilePicture = QStringLiteral("rand-07");
        auth.setUser(user);
    }
    Localization texts;
    Drafts drafts;
    // No page here asks the back end: the statistics are fixed.
    APIClient client{QUrl(QStringLiteral("http://127.0.0.1:9/api")), std::make_unique<test::MemorySecretStore>()};
    // Members are built in the order they are declared, so the client and the drafts must stay
    // above the store that is made from them.
    auth::AuthStore auth{client, drafts};
    std::unique_ptr<AppSettings> settings;
    vesk::ui::ToastCenter toast;

    // Static, so the explanation sheets show the same numbers as the root page without needing a
    // world.
    static profile::ReviewStats stats()
    {
        profile::ReviewStats s;
        s.wordsCount = 248;
        s.reviewsCount = 1375;
        s.streak = 5;
        s.weeklyDelta = 12;
        // There are 35 entries. The last five (2, 4, 1, 3, 5) are above zero and follow a 0, which
        // agrees with the streak of 5; keep the two in step when changing either.
        s.heatmap = {0, 1, 0, 2, 0, 0, 1, 3, 0, 1, 0, 2, 4, 0, 0, 2, 1, 0, 3, 5, 0, 1, 0, 2, 6, 0, 3, 1, 0, 0, 2, 4, 1, 3, 5};
        s.joinedAt = QStringLiteral("2025-03-14T10:00:00Z");
        return s;
    }
    // The pointers lead into this world, so a view must not outlive it.
    profile::ui::ProfileServices services()
    {
        profile::ui::ProfileServices s;
        s.client = &client;
        s.auth = &auth;
        s.settings = settings.get();
        s.toast = &toast;
        // Links do nothing here, so rendering a page cannot open a browser.
        s.openUrl = [](const QUrl &) {};
        // The lambda captures nothing, so the coroutine does not depend on a closure that may be
        // gone when it runs.
        s.loadStats = []() -> QCoro::Task<profile::ReviewStats> { co_return stats(); };
        return s;
    }
};

ProfileWorld &world()
{
    static ProfileWorld w;
    return w;
}

// Without a route the view stays on its root page; with one, that page is pushed on top of the
// root.
QWidget *profileOn(std::optional<profile::ProfileRoute> route)
{
    auto *view = new profile::ui::ProfileView(world().services());
    if (route)
        view->push(*route);
    return view;
}

// The tutorials with the web view module of this build.
profile::ui::TutorialServices tutorialServices()
{
    profile::ui::TutorialServices services;
    services.modules = test::builtModules();
    return services;
}

// Waits for the tutorial's demonstration to load and draw a few frames.
void waitForDemo(QWidget *sheet)
{
    // A tutorial without a demonstration has no web view, and its page is then ready at once.
    auto *web = sheet->findChild<profile::ui::DemoWebView *>();
    if (!web)
        return;
    // Gives up after 8 seconds, so a demonstration that never loads delays the gallery but does
    // not hang it.
    QDeadlineTimer deadline(8000);
    while (!web->hasLoaded() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Loaded does not mean drawn: events run for another 1.5 seconds so that frames can appear.
    // This also follows a timeout, which makes about 9.5 seconds the longest wait.
    QDeadlineTimer settle(1500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void registerProfilePages(Registry &registry)
{
    const QSize sheet(600, 680);
    registry.add({QStringLiteral("profile-root"), QSize(600, 1240), [] { return profileOn(std::nullopt); }});
    registry.add({QStringLiteral("profile-edit"), QSize(600, 1100), [] { return profileOn(profile::ProfileRoute::Edit); }});
    registry.add({QStringLiteral("profile-password"), sheet, [] { return profileOn(profile::ProfileRoute::Password); }});
    registry.add({QStringLiteral("profile-language"), sheet, [] { return profileOn(profile::ProfileRoute::Language); }});
    registry.add({QStringLiteral("profile-help"), QSize(600, 900), [] { return profileOn(profile::ProfileRoute::Help); }});
    for (profile::StatKind kind : {profile::StatKind::Words, profile::StatKind::Streak, profile::StatKind::Reviews}) {
        registry.add({QStringLiteral("profile-explain-") + profile::rawValue(kind), QSize(480, 330),
                      [kind] { return new profile::ui::StatInfoSheet(kind, ProfileWorld::stats()); }});
    }
    registry.add({QStringLiteral("tutorials-list"), sheet, [] {
                      // Called only for its side effect: it makes sure the texts are installed
                      // before the sheet is built.
                      world();
                      return new profile::ui::TutorialsSheet(tutorialServices());
                  }});
    for (const profile::Tutorial &t : profile::Tutorial::allTutorials()) {
        registry.add({QStringLiteral("tutorials-") + t.id, QSize(600, t.demo ? 1100 : 860),
                      [t] {
                          world();
                          auto *sheet = new profile::ui::TutorialsSheet(tutorialServices());
                          sheet->open(t);
                          return sheet;
                      },
                      waitForDemo});
    }
}

} // namespace

VESK_GALLERY_PAGES(registerProfilePages)

} // namespace vesk::gallery
