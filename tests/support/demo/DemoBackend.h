#pragma once

#include "FakeBackend.h"

#include <QJsonObject>
#include <QTimer>

// The fake back end's demo mode: one seeded, onboarded account and the endpoints the
// application needs to be tried by hand. Each area adds its endpoints in a file of its own
// under demo/ and installs them from install().
namespace vesk::test {

class DemoBackend : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kEmail = "demo@vesk.app";
    static constexpr const char *kPassword = "demo1234";
    static constexpr const char *kCode = "123456"; // every one-time code in demo mode

    // `generatedWords` > 0: the account's word list is that many generated words
    // (DemoWords::generated) in place of the hand-written ones.
    explicit DemoBackend(FakeBackend &backend, QObject *parent = nullptr, int generatedWords = 0);

    FakeBackend &backend() { return m_backend; }

    // The signed-in user of a request, or none (then answer 401).
    bool isAuthorized(const RecordedRequest &request) const;
    QJsonObject &user() { return m_user; }
    // Tells every open event stream that the learner's data changed.
    void announceChange();
    // A new token pair for the current user: {"token", "refresh_token"}.
    QJsonObject issueTokens();

private:
    void installAuth();
    void installEvents();

    FakeBackend &m_backend;
    QJsonObject m_user;
    QSet<QString> m_accessTokens;
    QSet<QString> m_refreshTokens;
    int m_tokenSerial = 0;
    QTimer m_ping;
};

} // namespace vesk::test
