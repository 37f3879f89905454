/*
 * Builds the objects a profile screen needs around the fake back end and takes them down again
 * between tests. setUp must succeed before anything else is used: it starts the back end, then
 * creates the store, settings and toast centre. Views get borrowed pointers to these, through
 * services() or directly, and host() puts a view in a window that owns it. tearDown therefore
 * destroys the window first.
 */
#pragma once

#include "support/TestServices.h"
#include "BackendFixture.h"
#include "TaskRunner.h"

#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Defaults.h"
#include "profile/ui/ProfileServices.h"
#include "ui/Toasts.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

// The profile screens against the fake back end: its client, a session with a user, the
// settings over temporary defaults, a toast centre and an opener that records.
namespace vesk::test {

struct ProfileFixture : BackendFixture
{
    Drafts drafts; // outlives the store
    std::unique_ptr<auth::AuthStore> auth;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<vesk::ui::ToastCenter> toast;
    std::unique_ptr<QWidget> window;
    QList<QUrl> opened;
    // Holds engaged values only, because setUp's handler drops the empty ones. lastToast and
    // lastToastIsError rely on that when they dereference the last entry.
    QList<std::optional<vesk::ui::ToastMessage>> toasts;

    // False when the back end could not listen.
    [[nodiscard]] bool setUp()
    {
        if (!startBackend())
            return false;
        auth = std::make_unique<auth::AuthStore>(*client, drafts);
        settings = std::make_unique<AppSettings>(test::testDefaults(), Localization::shared());
        settings->setLang(AppLang::en);
        toast = std::make_unique<vesk::ui::ToastCenter>();
        // The toast centre is sender and context at once, so the connection ends when tearDown
        // destroys it.
        QObject::connect(toast.get(), &vesk::ui::ToastCenter::currentChanged, toast.get(),
                         [this](const std::optional<vesk::ui::ToastMessage> &m) {
                             if (m)
                                 toasts.append(m);
                         });
        opened.clear();
        toasts.clear();
        return true;
    }
    void tearDown()
    {
        // The hosted view may still point at the toast centre, settings, store and client, so it
        // has to go before them.
        window.reset();
        toast.reset();
        settings.reset();
        auth.reset();
        stopBackend();
    }

    static auth::AuthUser user(std::optional<QString> name = QStringLiteral("Ann"),
                         std::optional<QString> nativeLang = QStringLiteral("de"),
                         std::optional<QString> picture = std::nullopt, std::optional<QString> level = std::nullopt)
    {
        auth::AuthUser u;
        u.id = QStringLiteral("u1");
        u.email = QStringLiteral("ann@example.com");
        u.name = std::move(name);
        u.nativeLangCode = std::move(nativeLang);
        u.profilePicture = std::move(picture);
        u.targetLangLevel = std::move(level);
        return u;
    }

    // Lends raw pointers that tearDown invalidates, and openUrl captures the fixture itself. Call
    // it after setUp, since the pointers are null until then.
    profile::ui::ProfileServices services()
    {
        profile::ui::ProfileServices s;
        s.client = client.get();
        s.auth = auth.get();
        s.settings = settings.get();
        s.toast = toast.get();
        s.drafts = &drafts;
        s.openUrl = [this](const QUrl &url) { opened.append(url); };
        return s;
    }

    // Shows `view` in a window of sheet size.
    template<typename T>
    T *host(T *view)
    {
        // A second call deletes the earlier window together with the view inside it, so pointers
        // from a previous host() dangle.
        window = std::make_unique<QWidget>();
        window->resize(600, 900);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window->show();
        return view;
    }

    QString lastToast() const { return toasts.isEmpty() ? QString() : toasts.last()->text; }
    bool lastToastIsError() const { return !toasts.isEmpty() && toasts.last()->isError; }
};

} // namespace vesk::test
