#pragma once

#include <QCoroTask>

// What the session needs of push registration: to say whether someone is signed in (which
// registers the device when notifications are allowed), and to withdraw the device's token at
// sign-out. The notifications area provides the real one; until then nothing is registered.
namespace vesk::auth {

class PushLink
{
public:
    virtual ~PushLink() = default;
    // Never fails.
    virtual QCoro::Task<> setSignedIn(bool signedIn) = 0;
    // Sends DELETE /notifications/token when a token is known and forgets it. Never fails.
    virtual QCoro::Task<> unregister() = 0;
    // The session ended without a sign-out (a refused refresh): forget the registration here
    // without a request, since no bearer token is left to send it with.
    virtual void sessionExpired() {}
};

// The stand-in used while no push manager is installed: it only remembers what it was told.
class NullPushLink final : public PushLink
{
public:
    QCoro::Task<> setSignedIn(bool signedIn) override
    {
        m_signedIn = signedIn;
        co_return;
    }
    QCoro::Task<> unregister() override
    {
        m_signedIn = false;
        co_return;
    }
    void sessionExpired() override { m_signedIn = false; }
    bool signedIn() const { return m_signedIn; }

private:
    bool m_signedIn = false;
};

} // namespace vesk::auth
