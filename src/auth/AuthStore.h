#pragma once

#include "auth/AuthModels.h"
#include "auth/PushLink.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// The one holder of the learner's session: the signed-in user and whether the start-up restore
// is still running. Every sign-in, sign-out and session expiry goes through it; the tokens
// themselves live in the client's TokenVault.
namespace vesk {

class APIClient;
class Drafts;
}

namespace vesk::auth {

class GoogleSignIn;

class AuthStore : public QObject
{
    Q_OBJECT
public:
    // The account calls go through `client`, whose vault keeps the tokens. `drafts` is told the
    // learner of every sign-in and forgets all at a chosen sign-out. Both outlive the store.
    AuthStore(APIClient &client, Drafts &drafts, QObject *parent = nullptr);
    ~AuthStore() override;

    const std::optional<AuthUser> &user() const { return m_user; }
    // Announces only a real change (userChanged; signedInChanged when presence flips).
    void setUser(std::optional<AuthUser> user);
    bool isLoading() const { return m_loading; }
    bool isSignedIn() const { return m_user.has_value(); }
    // Only an explicit "false" asks for the onboarding; an absent value counts as done.
    bool needsOnboarding() const { return m_user && m_user->onboardingCompleted == false; }

    // Start-up: with a stored access token asks GET /auth/me. Only ApiError::Unauthorized clears
    // the user; any other failure keeps it. Never writes or deletes tokens. Ends loading. When
    // the check fails otherwise and no user is known, restoreFailure() says why.
    QCoro::Task<> restore();

    // Why the start-up check of the stored session could not tell whether it holds: the server
    // was not reached, no secure connection could be made to it (its certificate was refused),
    // or it answered something else than the user (an error status, an answer that could not
    // be read). The session is kept; the sign-in form says so and offers retryRestore(). None
    // after a success, a refused session, a sign-in or a sign-out.
    enum class RestoreFailure { None, Unreachable, InsecureConnection, BadAnswer };
    RestoreFailure restoreFailure() const { return m_restoreFailure; }
    bool isRetryingRestore() const { return m_retrying; }
    // Asks GET /auth/me again with the stored session (nothing when none is stored or one is
    // already on its way). A user in the answer signs in as a sign-in does (push is told); a
    // refused session leaves the sign-in form as it is; any other failure sets restoreFailure()
    // again. An answer that comes after a sign-in or sign-out made meanwhile is dropped.
    QCoro::Task<> retryRestore();
    // Stores both tokens, then sets the user and reports the signed-in state to push.
    QCoro::Task<> apply(AuthResponse response);
    // Google's ID token handed to POST /auth/google, then apply(). Throws GoogleSignInError or
    // the call's error; nothing changes on failure.
    QCoro::Task<> signInWithGoogle();
    // Push unregister, POST /auth/logout with the refresh token, Google sign-out, both tokens
    // deleted, user cleared. Never fails.
    QCoro::Task<> signOut();

    // What the client calls after a rejected token refresh: clears the user on a later turn of
    // the event loop, and does nothing once the store is gone.
    std::function<void()> sessionExpiredHandler();
    // Set when the session expired (to the learner's e-mail address, empty when the session
    // was refused before the user was known), until the next sign-in or sign-out: the sign-in
    // form says why it shows and keeps the address filled in.
    const std::optional<QString> &expiredSessionEmail() const { return m_expiredEmail; }
    // Installs that handler on the store's client.
    void installSessionExpiredHandler();
    // The client the account calls go through.
    APIClient &client() const { return m_client; }

    // Collaborators; the store does not own what it is given.
    void setPushLink(PushLink *push);
    PushLink &push() const { return *m_push; }
    void setGoogleSignIn(GoogleSignIn *google);
    GoogleSignIn &google();

Q_SIGNALS:
    void userChanged();
    void signedInChanged(bool signedIn);
    void loadingChanged(bool loading);
    // What the sign-in form says above itself may have changed: expiredSessionEmail(),
    // restoreFailure() or isRetryingRestore().
    void signInNoticeChanged();

private:
    void setLoading(bool loading);
    void setRestoreState(RestoreFailure failure, bool retrying);
    // GET /auth/me with the stored token: the user, or none with why (None: the session was refused).
    struct SessionCheck
    {
        std::optional<AuthUser> user;
        RestoreFailure failure = RestoreFailure::None;
    };
    QCoro::Task<SessionCheck> checkStoredSession();

    APIClient &m_client;
    Drafts &m_drafts;
    std::optional<AuthUser> m_user;
    std::optional<QString> m_expiredEmail;
    bool m_loading = true;
    RestoreFailure m_restoreFailure = RestoreFailure::None;
    bool m_retrying = false;
    quint64 m_signIns = 0; // bumped by every sign-in and sign-out: a retry's late answer is dropped
    PushLink *m_push = nullptr;
    NullPushLink m_nullPush;
    QPointer<GoogleSignIn> m_google;
};

} // namespace vesk::auth
