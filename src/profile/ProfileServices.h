#pragma once

#include "profile/ProfileAPI.h"
#include "wordcard/Services.h"

#include <QCoroTask>

#include <QString>
#include <QUrl>

namespace vesk {
class AuthStore;
class AppSettings;
class WordsStore;
namespace ui {
class ToastCenter;
}
}

// What the profile screens are handed: the session, the settings, the toast centre and the
// opener of outside addresses (a recorder in tests).
namespace vesk::profile {

// The desktop's notification permission and the push registration, for the quiz settings.
struct NotificationAccess
{
    // The desktop's answer: 0 not determined, 1 denied, 2 authorised, 3 provisional, 4 ephemeral.
    std::function<int()> permission;
    // Registers for push messages again (after every granted answer).
    std::function<QCoro::Task<>()> registerIfAuthorized;
};

struct ProfileServices
{
    AuthStore *auth = nullptr;
    AppSettings *settings = nullptr;
    ui::ToastCenter *toast = nullptr;
    WordsStore *words = nullptr;
    NotificationAccess notifications;
    wordcard::UrlOpener openUrl = wordcard::systemUrlOpener();
    // Where the root page's statistics come from (the back end; fixed ones for screenshots).
    std::function<QCoro::Task<ReviewStats>()> loadStats = [] { return fetchReviewStats(); };
};

// The service's pages and the support address.
inline const QString kPrivacyPolicyAddress = QStringLiteral("https://vesk.app/privacy");
inline const QString kTermsOfUseAddress = QStringLiteral("https://vesk.app/terms");
inline const QString kSupportEmail = QStringLiteral("support@vesk.app");

// Hands `address` to `open` when it reads as an absolute address; anything else opens nothing.
void openAddress(const wordcard::UrlOpener &open, const QString &address);

} // namespace vesk::profile
