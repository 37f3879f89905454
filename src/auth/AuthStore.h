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
    // the user; any other failure keeps it. Never writes or deletes tokens. Ends loading.
    QCoro::Task<> restore();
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

private:
    void setLoading(bool loading);

    APIClient &m_client;
    Drafts &m_drafts;
    std::optional<AuthUser> m_user;
    std::optional<QString> m_expiredEmail;
    bool m_loading = true;
    PushLink *m_push = nullptr;
    NullPushLink m_nullPush;
    QPointer<GoogleSignIn> m_google;
};

} // namespace vesk::auth
