/*
 * Sets up an in-memory account service on a FakeBackend, then the helper objects that add the
 * other demo areas. Sign-in issues a token pair, isAuthorized() checks the access token on later
 * requests, and a refresh trades the refresh token for a new pair. The one m_user object feeds
 * both the sign-in answer and /auth/me, so an edit made through user() shows in the next answer.
 * The handlers capture this object, so it must live as long as the backend serves requests.
 */
#include "demo/DemoBackend.h"
#include "demo/DemoAccounts.h"
#include "demo/DemoBooks.h"
#include "demo/DemoReader.h"
#include "demo/DemoSentences.h"
#include "demo/DemoCompare.h"
#include "demo/DemoOnboarding.h"
#include "demo/DemoWordCards.h"
#include "demo/DemoNotes.h"
#include "demo/DemoPersonalNotes.h"
#include "demo/DemoProfile.h"
#include "demo/DemoQuizSettings.h"
#include "demo/DemoPush.h"
#include "demo/DemoUpdates.h"
#include "demo/DemoWords.h"

#include <QJsonArray>

namespace vesk::test {

DemoBackend::DemoBackend(FakeBackend &backend, QObject *parent, int generatedWords)
    : QObject(parent)
    , m_backend(backend)
{
    m_user = QJsonObject{
        {"id", "u-demo"},
        {"email", kEmail},
        {"name", "Alex"},
        {"native_lang_code", "ru"},
        {"target_lang_code", "en"},
        {"target_lang_level", "B1"},
        {"profile_picture", "rand-01"},
        {"role", "user"},
        {"email_verified", true},
        {"onboarding_completed", true},
        {"interests", QJsonArray{"travel", "science", "books"}},
    };
    installAuth();
    installEvents();
    // DemoProfile, DemoReader and DemoCompare take references to the words, accounts or books
    // object, so those have to be built before them.
    auto *words = new DemoWords(*this, generatedWords);
    new DemoWordCards(*this);
    auto *accounts = new DemoAccounts(*this);
    new DemoOnboarding(*this);
    new DemoNotes(*this);
    new DemoProfile(*this, *words, *accounts);
    new DemoPersonalNotes(*this);
    new DemoQuizSettings(*this);
    auto *books = new DemoBooks(*this);
    new DemoReader(*this, *words, *books);
    new DemoSentences(*this);
    new DemoPush(*this);
    new DemoCompare(*this, *words);
    new DemoUpdates(*this);
}

// Access tokens have no expiry: one stays valid until logout removes it, even after its pair has
// been refreshed.
bool DemoBackend::isAuthorized(const RecordedRequest &request) const
{
    return m_accessTokens.contains(request.bearer());
}

QJsonObject DemoBackend::issueTokens()
{
    // One serial numbers both halves of a pair: the first call gives demo-access-1 and
    // demo-refresh-1.
    ++m_tokenSerial;
    const QString access = QStringLiteral("demo-access-%1").arg(m_tokenSerial);
    const QString refresh = QStringLiteral("demo-refresh-%1").arg(m_tokenSerial);
    m_accessTokens.insert(access);
    m_refreshTokens.insert(refresh);
    return {{"token", access}, {"refresh_token", refresh}};
}

void DemoBackend::installAuth()
{
    m_backend.handle("POST", "/auth/signin", [this](const RecordedRequest &r) {
        const QJsonObject body = r.json();
        if (body.value("email").toString() != QLatin1String(kEmail)
            || body.value("password").toString() != QLatin1String(kPassword))
            return Response::error(401, QStringLiteral("Invalid email or password"));
        QJsonObject answer = issueTokens();
        answer.insert("user", m_user);
        return Response::json(answer);
    });
    m_backend.handle("POST", "/auth/refresh-token", [this](const RecordedRequest &r) {
        const QString refresh = r.json().value("refreshToken").toString();
        // remove() reports whether the token was there, so this check also uses it up; a second
        // refresh with the same token gets 401.
        if (!m_refreshTokens.remove(refresh))
            return Response::error(401, QStringLiteral("Invalid refresh token"));
        const QJsonObject pair = issueTokens();
        // The refresh answer names its field refreshToken, while sign-in passes on refresh_token
        // as issueTokens() spells it.
        return Response::json(QJsonObject{{"token", pair.value("token")}, {"refreshToken", pair.value("refresh_token")}});
    });
    m_backend.handle("GET", "/auth/me", [this](const RecordedRequest &r) {
        if (!isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return Response::json(QJsonObject{{"user", m_user}});
    });
    m_backend.handle("POST", "/auth/logout", [this](const RecordedRequest &r) {
        // Removing an unknown token does nothing, so a repeated logout still answers success.
        m_accessTokens.remove(r.bearer());
        m_refreshTokens.remove(r.json().value("refreshToken").toString());
        return Response::json(QJsonObject{{"success", true}});
    });
}

void DemoBackend::installEvents()
{
    m_backend.handle("GET", "/events", [this](const RecordedRequest &r) {
        if (!isAuthorized(r))
            return Response::error(401, QStringLiteral("Unauthorized"));
        return Response::events();
    });
    // A comment line well inside the client's idle time-out keeps the stream open.
    m_ping.setInterval(30'000);
    connect(&m_ping, &QTimer::timeout, this, [this] { m_backend.pushEvent(": ping"); });
    m_ping.start();
}

void DemoBackend::announceChange()
{
    // In an event stream the empty line ends the event; without it a client would keep collecting
    // lines and fire nothing.
    m_backend.pushEvent("event: changed");
    m_backend.pushEvent("data: {}");
    m_backend.pushEvent("");
}

} // namespace vesk::test
