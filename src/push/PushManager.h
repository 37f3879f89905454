#pragma once

#include "auth/PushLink.h"
#include "core/time/Clock.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace vesk {
class APIClient;
class Defaults;
namespace platform {
class PushChannel;
}
} // namespace vesk

namespace vesk::push {

Q_DECLARE_LOGGING_CATEGORY(lcPush)

struct PushManagerOptions
{
    Millis serviceTimeout = std::chrono::seconds(20); // the push-token service's time-out
};

// Gets the device ready for quiz notifications: the push channel's device token is exchanged at
// the push-token service for the token the back end sends to, and that token is registered with
// the back end (POST /notifications/token) while someone is signed in, and withdrawn at sign-out.
// It also holds the word of a pressed quiz notice until the main window has shown the quiz.
// Nothing is stored but the installation id; no log line holds a token, the installation id or
// the endpoint. Main thread only.
class PushManager : public QObject, public auth::PushLink
{
    Q_OBJECT
public:
    using Options = PushManagerOptions;
    static constexpr auto kInstallationIdKey = "push_installation_id";
    static constexpr auto kServiceUrlKey = "push_service_url";
    static constexpr auto kProjectIdKey = "push_project_id";
    static constexpr auto kServiceUrlEnv = "VESK_PUSH_SERVICE_URL";
    static constexpr auto kDefaultServiceUrl = "https://push.vesk.app";
    static constexpr auto kDefaultProjectId = "5d0c3a1e-7b2f-4c8e-9a41-3f6b2d9e8c17";
    static constexpr auto kServicePath = "/--/api/v2/push/getExpoPushToken";
    static constexpr auto kAppId = "app.vesk.Vesk";
    static constexpr int kExcerptBytes = 300;

    // Borrows all three; they must outlive the manager.
    PushManager(platform::PushChannel &channel, Defaults &defaults, APIClient &client, Options options = {},
                QObject *parent = nullptr);
    ~PushManager() override;

    std::optional<QString> pendingWord() const { return m_pendingWord; }
    void setPendingWord(std::optional<QString> word);
    std::optional<QString> deviceToken() const { return m_deviceToken; }
    std::optional<QString> expoToken() const { return m_expoToken; }
    std::optional<QString> registeredToken() const { return m_registeredToken; }
    bool signedIn() const { return m_signedIn; }
    // False from a sign-out (or a start that found nobody signed in) until the next sign-in:
    // quiz notices of the learner who left are neither posted nor opened meanwhile. True at
    // start, while the stored session is still being restored.
    bool takesQuizzes() const { return !m_sessionEnded; }

    // Reports whether someone is signed in; true leads to registerIfAuthorized(). False ends
    // the quiz notices' session as a sign-out does (see sessionEnded), but sends nothing.
    QCoro::Task<> setSignedIn(bool signedIn) override;
    // With notices allowed: asks the channel to register, then syncToken(). Never prompts.
    QCoro::Task<> registerIfAuthorized();
    // Exchanges the device token and registers the result with the back end, unless it is
    // the token the back end last accepted. Stops quietly when signed out or without a token.
    // A call while a sync is on its way returns at once; that sync looks again when it is done.
    QCoro::Task<> syncToken();
    // The push-token service's token for `deviceToken` (cached per device token), or none.
    QCoro::Task<std::optional<QString>> fetchExpoToken(QString deviceToken);
    // DELETE /notifications/token with the registered (else the exchanged) token, whatever
    // its outcome; then forgets the registration and the signed-in state.
    QCoro::Task<> unregister() override;
    // The session ended without a sign-out (the back end refused the refresh): the local half
    // of unregister(), no request (the bearer is gone).
    void sessionExpired() override;

    // Stores a token the channel delivered and synchronises.
    void receiveDeviceToken(const QByteArray &token);

    static QString hexDeviceToken(const QByteArray &token);
    QString installationId();
    // The push-token service address: the environment, else the setting, else the built-in
    // one, then the service path. Invalid when it is neither https nor loopback http.
    QUrl serviceUrl() const;
    QString projectId() const;

    // Every run of 24 or more of [A-Za-z0-9_-] cut to its first 4 characters and "…", so no
    // token reaches a log line.
    static QString redacted(const QString &text);
    // The first kExcerptBytes of `body` as UTF-8, "" when the cut is not valid UTF-8; redacted.
    static QString excerpt(const QByteArray &body);

Q_SIGNALS:
    void pendingWordChanged();
    void tokensChanged();
    // The learner's session is over (sign-out, expiry, or nobody signed in at start): the
    // pending word is gone and the quiz notices already shown are to be withdrawn.
    void sessionEnded();

private:
    QCoro::Task<> syncOnce();
    void forgetSession();
    void endSession();

    platform::PushChannel &m_channel;
    Defaults &m_defaults;
    APIClient &m_client;
    Options m_options;
    QNetworkAccessManager m_network;
    std::optional<QString> m_pendingWord;
    std::optional<QString> m_deviceToken;
    std::optional<QString> m_expoToken;
    std::optional<QString> m_expoTokenFor; // the device token m_expoToken was exchanged for
    std::optional<QString> m_registeredToken;
    bool m_signedIn = false;
    bool m_sessionEnded = false;
    bool m_syncing = false;
    bool m_syncAgain = false;
    quint64 m_session = 0; // counts the sessions forgotten: a late registration finds it moved on
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vesk::push
