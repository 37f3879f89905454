#pragma once

#include "profile/ProfileAPI.h"
#include "wordcard/Hooks.h"

#include <QCoroTask>

#include <QString>
#include <QUrl>

namespace vesk {
namespace auth {
class AuthStore;
}
class APIClient;
class Drafts;
class AppSettings;
namespace words {
class WordsStore;
}
namespace ui {
class ToastCenter;
}
}

// What the profile screens are handed: the session, the settings, the toast centre and the
// opener of outside addresses (a recorder in tests).
namespace vesk::profile::ui {

// How far this computer got towards receiving quizzes.
enum class QuizDelivery {
    Registered,    // the back end holds this computer's push token
    NoPushService, // no push service gave this computer an address
    NoToken,       // the address could not be exchanged for a push token
    NotRegistered, // the back end did not take the push token
};

// The desktop's notification permission and the push registration, for the quiz settings.
struct NotificationAccess
{
    // The desktop's answer: 0 not determined, 1 denied, 2 authorised, 3 provisional, 4 ephemeral.
    std::function<int()> permission;
    // Registers for push messages again (after every granted answer).
    std::function<QCoro::Task<>()> registerIfAuthorized;
    // Where the registration stands once it has run (none: taken as registered).
    std::function<QuizDelivery()> delivery;
};

// The program's update check, the tray menu's, offered on the help screen as well.
struct UpdateCheck
{
    std::function<void()> check;    // starts a check; none: no check is offered
    std::function<bool()> canCheck; // false while a check runs
    // Calls `changed` with each new answer of canCheck() for as long as `context` lives.
    std::function<void(QObject *context, std::function<void(bool)> changed)> watch;
};

struct ProfileServices
{
    APIClient *client = nullptr; // the profile's own calls; always given
    auth::AuthStore *auth = nullptr;
    AppSettings *settings = nullptr;
    vesk::ui::ToastCenter *toast = nullptr;
    words::WordsStore *words = nullptr;
    Drafts *drafts = nullptr; // where the notes' texts wait through an ended session
    NotificationAccess notifications;
    UpdateCheck updates;
    wordcard::UrlOpener openUrl = wordcard::systemUrlOpener();
    // Where the root page's statistics come from (none: the back end, over `client`; fixed ones
    // for screenshots).
    std::function<QCoro::Task<ReviewStats>()> loadStats;

    // loadStats, else the back end's statistics over `client`.
    std::function<QCoro::Task<ReviewStats>()> statsLoader() const;
};

// The service's pages and the support address.
inline const QString kPrivacyPolicyAddress = QStringLiteral("https://vesk.app/privacy");
inline const QString kTermsOfUseAddress = QStringLiteral("https://vesk.app/terms");
inline const QString kSupportEmail = QStringLiteral("support@vesk.app");

// Hands `address` to `open` when it reads as an absolute address; anything else opens nothing.
void openAddress(const wordcard::UrlOpener &open, const QString &address);

} // namespace vesk::profile::ui
