#include "auth/AuthStore.h"

#include "auth/AuthAPI.h"
#include "auth/GoogleSignIn.h"
#include "core/net/APIClient.h"
#include "core/settings/Drafts.h"

#include <QCoreApplication>

namespace vesk::auth {

AuthStore::AuthStore(Drafts &drafts, QObject *parent)
    : QObject(parent)
    , m_drafts(drafts)
    , m_push(&m_nullPush)
{
}

AuthStore::~AuthStore() = default;

void AuthStore::setUser(std::optional<AuthUser> user)
{
    if (m_user == user)
        return;
    const bool wasSignedIn = m_user.has_value();
    m_user = std::move(user);
    m_drafts.setLearner(m_user ? std::optional<QString>(m_user->id) : std::nullopt);
    Q_EMIT userChanged();
    if (wasSignedIn != m_user.has_value())
        Q_EMIT signedInChanged(m_user.has_value());
}

void AuthStore::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged(loading);
}

void AuthStore::setPushLink(PushLink *push)
{
    m_push = push ? push : &m_nullPush;
}

void AuthStore::setGoogleSignIn(GoogleSignIn *google)
{
    m_google = google;
}

GoogleSignIn &AuthStore::google()
{
    if (!m_google)
        m_google = new GoogleSignIn(this);
    return *m_google;
}

QCoro::Task<> AuthStore::restore()
{
    QPointer<AuthStore> self(this);
    const std::optional<QString> token = co_await APIClient::shared().vault().accessToken();
    if (!token) {
        if (self)
            self->setLoading(false);
        co_return;
    }
    std::optional<AuthUser> user;
    bool unauthorized = false;
    try {
        user = co_await AuthAPI::me();
    } catch (const ApiError &e) {
        unauthorized = e.kind() == ApiError::Kind::Unauthorized;
    } catch (...) {
        // A server or connection failure says nothing about the session: keep it.
    }
    if (!self)
        co_return;
    if (user)
        self->setUser(std::move(user));
    else if (unauthorized)
        self->setUser(std::nullopt);
    self->setLoading(false);
}

QCoro::Task<> AuthStore::apply(AuthResponse response)
{
    QPointer<AuthStore> self(this);
    TokenPair pair{response.token, response.refreshToken};
    co_await APIClient::shared().vault().save(std::move(pair));
    if (!self)
        co_return;
    self->m_expiredEmail.reset();
    self->setUser(response.user);
    // Push registration follows every sign-in, not only the start-up one.
    co_await self->m_push->setSignedIn(true);
}

QCoro::Task<> AuthStore::signInWithGoogle()
{
    QPointer<AuthStore> self(this);
    QString idToken = co_await google().signIn();
    AuthResponse response = co_await AuthAPI::google(std::move(idToken));
    if (self)
        co_await self->apply(std::move(response));
}

QCoro::Task<> AuthStore::signOut()
{
    QPointer<AuthStore> self(this);
    // The drafts outlive the store (the application owns both): nothing typed survives a
    // sign-out the learner chose, even one the store does not see to its end.
    Drafts &drafts = m_drafts;
    co_await m_push->unregister();
    std::optional<QString> refresh = co_await APIClient::shared().vault().refreshToken();
    co_await AuthAPI::logout(std::move(refresh));
    if (self && self->m_google)
        self->m_google->signOut();
    co_await APIClient::shared().vault().clear();
    drafts.forgetAll();
    if (self) {
        self->m_expiredEmail.reset();
        self->setUser(std::nullopt);
    }
}

std::function<void()> AuthStore::sessionExpiredHandler()
{
    QPointer<AuthStore> weak(this);
    return [weak] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak] {
                if (!weak)
                    return;
                // The address is known once the user was; a stored session refused at start-up
                // has none.
                weak->m_expiredEmail = weak->m_user ? weak->m_user->email : QString();
                weak->m_push->sessionExpired();
                weak->setUser(std::nullopt);
            },
            Qt::QueuedConnection);
    };
}

void AuthStore::installSessionExpiredHandler()
{
    APIClient::shared().setOnSessionExpired(sessionExpiredHandler());
}

} // namespace vesk::auth
