#pragma once

#include "demo/DemoBackend.h"

#include <QHash>
#include <QJsonObject>

// Accounts in demo mode: e-mail sign-in, sign-up confirmed by a code, forgotten password and
// reset, and Google sign-in answered by a fake Google of its own on the same server:
//   GET  /api/google/authorize  (redirects to the loopback address with a code and the state)
//   POST /api/google/token      (checks the PKCE verifier, answers with an ID token)
// Every one-time code is DemoBackend::kCode and is printed on the console when it is "sent".
// The signed-in account becomes the demo's user (one learner at a time).
namespace vesk::test {

class DemoAccounts : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kGoogleClientId = "demo-google-client";
    static constexpr const char *kGoogleEmail = "google.learner@vesk.app";

    explicit DemoAccounts(DemoBackend &demo);

    struct Account
    {
        QString password;
        bool verified = false;
        QJsonObject user;
        QString resetToken;
    };
    const QHash<QString, Account> &accounts() const { return m_accounts; }
    // The account of `email` for the other demo endpoints to change, or nullptr.
    Account *account(const QString &email)
    {
        auto it = m_accounts.find(email);
        return it == m_accounts.end() ? nullptr : &*it;
    }

private:
    void install();
    void announce(const QString &line) const;
    Response session(Account &account);

    Response signIn(const RecordedRequest &r);
    Response signUp(const RecordedRequest &r);
    Response verify(const RecordedRequest &r);
    Response resend(const RecordedRequest &r);
    Response forgot(const RecordedRequest &r);
    Response reset(const RecordedRequest &r);
    Response google(const RecordedRequest &r);
    Response googleAuthorize(const RecordedRequest &r);
    Response googleToken(const RecordedRequest &r);

    struct PendingCode
    {
        QString challenge;
        QString redirectUri;
    };

    DemoBackend &m_demo;
    QHash<QString, Account> m_accounts; // by e-mail
    QHash<QString, PendingCode> m_googleCodes;
    QSet<QString> m_googleIdTokens;
    int m_serial = 0;
};

} // namespace vesk::test
