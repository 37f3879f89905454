#pragma once

#include "core/net/APIError.h"
#include "core/time/Clock.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <stop_token>

class QNetworkAccessManager;

// Google sign-in for a desktop program: the OAuth 2.0 authorisation-code flow in the system
// browser, with the redirect coming back to a one-shot HTTP listener on 127.0.0.1, PKCE (S256)
// and a checked state. Only the ID token of the answer is used: the back end turns it into a
// VESK session.
namespace vesk {
class Defaults;
}

namespace vesk::auth {

struct GoogleSignInConfig
{
    QString clientId;
    QString clientSecret; // Google's "installed app" secret, when the deployment has one
    QUrl authorizationUrl = QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    QUrl tokenUrl = QUrl(QStringLiteral("https://oauth2.googleapis.com/token"));
    QString scope = QStringLiteral("openid email profile");
    Millis timeout = std::chrono::minutes(5); // a sign-in left in the browser ends as cancelled

    // Environment first (VESK_GOOGLE_CLIENT_ID, VESK_GOOGLE_CLIENT_SECRET, VESK_GOOGLE_AUTH_URL,
    // VESK_GOOGLE_TOKEN_URL), then the user defaults ("google_client_id", "google_client_secret",
    // "google_auth_url", "google_token_url"), then Google's own endpoints. No client id means
    // Google sign-in fails at once.
    static GoogleSignInConfig fromSettings(const Defaults &defaults);
};

// The failure of a Google sign-in. A cancelled one (Cancel pressed, the browser answered
// access_denied, or the wait timed out) is shown to nobody.
class GoogleSignInError : public Error
{
public:
    enum class Kind { Cancelled, Failed, NoToken };
    GoogleSignInError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}
    Kind kind() const { return m_kind; }
    bool isCancelled() const { return m_kind == Kind::Cancelled; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_detail;
};

class GoogleSignIn : public QObject
{
    Q_OBJECT
public:
    // Opens the authorisation page; tests hand in one that plays the browser.
    using UrlOpener = std::function<void(const QUrl &)>;
    static UrlOpener systemBrowser();

    GoogleSignIn(GoogleSignInConfig config, UrlOpener opener, QObject *parent = nullptr);
    ~GoogleSignIn() override;

    // Runs one sign-in and gives the Google ID token. Throws GoogleSignInError. A second call
    // while one runs cancels the first.
    virtual QCoro::Task<QString> signIn();
    // Ends a running sign-in as cancelled. Does nothing when none runs.
    void cancel();
    // Forgets a finished sign-in (there is no Google session kept on this side).
    virtual void signOut();

    bool isRunning() const { return bool(m_attempt); }
    // The loopback port of the running sign-in, 0 when none listens.
    quint16 listeningPort() const;

    const GoogleSignInConfig &config() const { return m_config; }
    void setConfig(GoogleSignInConfig config) { m_config = std::move(config); }

Q_SIGNALS:
    void runningChanged(bool running);
    void attemptFinished();

private:
    struct Attempt;
    void finish(const std::shared_ptr<Attempt> &attempt, std::optional<QString> idToken,
                std::optional<GoogleSignInError> error);
    static QCoro::Task<> watchTimeout(QPointer<GoogleSignIn> self, std::weak_ptr<Attempt> attempt, Millis timeout,
                                      std::stop_token stop);

    GoogleSignInConfig m_config;
    UrlOpener m_opener;
    std::shared_ptr<Attempt> m_attempt;
    QNetworkAccessManager *m_network = nullptr;
};

// The PKCE pair: a random verifier and its S256 challenge (base64url, no padding).
struct PkcePair
{
    QByteArray verifier;
    QByteArray challenge;
    static PkcePair generate();
    static QByteArray challengeFor(const QByteArray &verifier);
};

} // namespace vesk::auth
