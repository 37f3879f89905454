#pragma once

#include "profile/ProfileAPI.h"
#include "wordcard/Services.h"

#include <QCoroTask>

#include <QString>
#include <QUrl>

namespace vesk {
class AuthStore;
class AppSettings;
namespace ui {
class ToastCenter;
}
}

// What the profile screens are handed: the session, the settings, the toast centre and the
// opener of outside addresses (a recorder in tests).
namespace vesk::profile {

struct ProfileServices
{
    AuthStore *auth = nullptr;
    AppSettings *settings = nullptr;
    ui::ToastCenter *toast = nullptr;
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
