/*
 * Keeps the signed-in user and moves it through restoring, signing in, signing out and expiry. A
 * sign-in reply goes through apply(), which stores the tokens, publishes the user and then tells
 * the push link. The tasks hold a QPointer to the store, since it can be destroyed while they
 * wait. A counter raised by sign-ins and sign-outs lets a slow retry notice that its answer is out
 * of date.
 */
#include "auth/AuthStore.h"

#include "auth/AuthAPI.h"
#include "auth/GoogleSignIn.h"
#include "core/net/APIClient.h"
#include "core/settings/Drafts.h"

#include <QCoreApplication>

namespace vesk::auth {

AuthStore::AuthStore(APIClient &client, Drafts &drafts, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_drafts(drafts)
    , m_push(&m_nullPush)
{
}

AuthStore::~AuthStore() = default;

// An equal user changes nothing and emits nothing. Editing the name of the current user emits only
// userChanged, while going from no user to one emits signedInChanged as well.
void AuthStore::setUser(std::optional<AuthUser> user)
{
    if (m_user == user)
        return;
    const bool wasSignedIn = m_user.has_value();
    m_user = std::move(user);
    // Set before the signals, so their listeners already find the drafts switched to the new
    // learner.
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
    // The pointer is never null, so the other methods call it without a check.
    m_push = push ? push : &m_nullPush;
}

void AuthStore::setGoogleSignIn(GoogleSignIn *google)
{
    m_google = google;
}

GoogleSignIn &AuthStore::google()
{
    // The program hands in its own; without one, no client is configured and a sign-in fails.
    if (!m_google)
        m_google = new GoogleSignIn(GoogleSignInConfig{}, GoogleSignIn::systemBrowser(), this);
    return *m_google;
}

void AuthStore::setRestoreState(RestoreFailure failure, bool retrying)
{
    if (m_restoreFailure == failure && m_retrying == retrying)
        return;
    m_restoreFailure = failure;
    m_retrying = retrying;
    Q_EMIT signInNoticeChanged();
}

// Reports through its result rather than by throwing. After the wait it touches only locals, so it
// can finish even if the store is gone.
QCoro::Task<AuthStore::SessionCheck> AuthStore::checkStoredSession()
{
    APIClient &client = m_client;
    SessionCheck check;
    try {
        check.user = co_await AuthAPI::me(client);
    } catch (const ApiError &e) {
        // Only a refused session says the sign-in is gone; any other answer says nothing of it.
        if (e.kind() != ApiError::Kind::Unauthorized)
            check.failure = RestoreFailure::BadAnswer;
    } catch (const TransportError &e) {
        // Tested first, so a failed TLS handshake is reported as insecure rather than merely
        // unreachable.
        if (e.code() == QNetworkReply::SslHandshakeFailedError)
            check.failure = RestoreFailure::InsecureConnection;
        else if (e.kind() != TransportError::Kind::Cancelled)
            check.failure = RestoreFailure::Unreachable;
    } catch (...) {
        check.failure = RestoreFailure::BadAnswer;
    }
    co_return check;
}

QCoro::Task<> AuthStore::restore()
{
    QPointer<AuthStore> self(this);
    APIClient &client = m_client;
    const std::optional<QString> token = co_await client.vault().accessToken();
    if (!token) {
        if (self)
            self->setLoading(false);
        co_return;
    }
    SessionCheck check = co_await checkStoredSession();
    if (!self)
        co_return;
    // A user signs in, no user and no failure clears the user, and a failure leaves the user as it
    // was.
    if (check.user)
        self->setUser(std::move(check.user));
    else if (check.failure == RestoreFailure::None)
        self->setUser(std::nullopt);
    // A server or connection failure says nothing about the session: it is kept.
    self->setRestoreState(self->isSignedIn() ? RestoreFailure::None : check.failure, false);
    // Comes last, so listeners of loadingChanged find the user and the notice already settled.
    self->setLoading(false);
}

QCoro::Task<> AuthStore::retryRestore()
{
    QPointer<AuthStore> self(this);
    APIClient &client = m_client;
    if (m_retrying || isSignedIn())
        co_return;
    // If a sign-in completes during the waits, the count goes from, say, 4 to 5 and the late
    // answer is dropped instead of replacing the newer user.
    const quint64 signIns = m_signIns;
    // Raised before the first wait, so a second call meets the m_retrying test above and returns.
    setRestoreState(m_restoreFailure, true);
    const std::optional<QString> token = co_await client.vault().accessToken();
    std::optional<SessionCheck> check;
    if (self && token && self->m_signIns == signIns)
        check = co_await self->checkStoredSession();
    if (!self)
        co_return;
    // The check is also empty when the vault held no token; nothing is left to retry then, so the
    // notice goes away.
    if (self->m_signIns != signIns || !check) {
        self->setRestoreState(RestoreFailure::None, false);
        co_return;
    }
    self->setRestoreState(check->failure, false);
    if (!check->user)
        co_return;
    self->setUser(std::move(check->user));
    co_await self->m_push->setSignedIn(true);
}

QCoro::Task<> AuthStore::apply(AuthResponse response)
{
    QPointer<AuthStore> self(this);
    TokenPair pair{response.token, response.refreshToken};
    // The tokens are saved before the user is published, so a listener that sends a request at
    // once finds them in the vault. If saving throws, the store's state stays unchanged.
    co_await m_client.vault().save(std::move(pair));
    if (!self)
        co_return;
    self->m_expiredEmail.reset();
    ++self->m_signIns;
    self->setRestoreState(RestoreFailure::None, false);
    self->setUser(response.user);
    // Push registration follows every sign-in, not only the start-up one.
    co_await self->m_push->setSignedIn(true);
}

QCoro::Task<> AuthStore::signInWithGoogle()
{
    QPointer<AuthStore> self(this);
    APIClient &client = m_client;
    // Nothing is caught here: a failed or cancelled browser step reaches the caller, and apply()
    // does not run.
    QString idToken = co_await google().signIn();
    AuthResponse response = co_await AuthAPI::google(std::move(idToken), client);
    if (self)
        co_await self->apply(std::move(response));
}

QCoro::Task<> AuthStore::signOut()
{
    QPointer<AuthStore> self(this);
    // The drafts outlive the store (the application owns both): nothing typed survives a
    // sign-out the learner chose, even one the store does not see to its end.
    Drafts &drafts = m_drafts;
    APIClient &client = m_client;
    co_await m_push->unregister();
    // Read before the vault is cleared below, because the logout request needs it.
    std::optional<QString> refresh = co_await client.vault().refreshToken();
    co_await AuthAPI::logout(std::move(refresh), client);
    if (self && self->m_google)
        self->m_google->signOut();
    co_await client.vault().clear();
    drafts.forgetAll();
    if (self) {
        self->m_expiredEmail.reset();
        // Counted like a sign-in, so a retryRestore() still waiting cannot bring the old user
        // back.
        ++self->m_signIns;
        self->setRestoreState(RestoreFailure::None, false);
        self->setUser(std::nullopt);
    }
}

std::function<void()> AuthStore::sessionExpiredHandler()
{
    QPointer<AuthStore> weak(this);
    return [weak] {
        // Queued on the application object, so the work runs later on its thread and not inside
        // the client's call. The store cannot be the context, as it may be gone when the handler
        // is called.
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
                // setUser() stays silent when there was no user, so the notice is announced
                // separately.
                Q_EMIT weak->signInNoticeChanged();
            },
            Qt::QueuedConnection);
    };
}

// The constructor does not do this; until it is called, this store sets no expiry handler on the
// client.
void AuthStore::installSessionExpiredHandler()
{
    m_client.setOnSessionExpired(sessionExpiredHandler());
}

} // namespace vesk::auth
