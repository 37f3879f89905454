#pragma once

#include "platform/PushChannel.h"

#include <QMetaObject>

// A push channel a test drives by hand: its authorisation is a field, registrations are counted
// (and fail when `failing` is set), tokens and messages arrive when the test hands them in. It
// keeps the distributor setting the application hands it.
namespace vesk::test {

class ScriptedPushChannel : public platform::PushChannel
{
public:
    platform::PushAuthorization status = platform::PushAuthorization::Authorized;
    bool failing = false;
    int requests = 0;
    std::function<QString()> distributorSetting;

    platform::PushAuthorization authorizationStatus() const override { return status; }
    void setDistributorSetting(std::function<QString()> setting) override { distributorSetting = std::move(setting); }
    void registerForPush() override
    {
        ++requests;
        if (failing)
            QMetaObject::invokeMethod(
                this, [this] { Q_EMIT registrationFailed(QStringLiteral("no UnifiedPush distributor is running")); },
                Qt::QueuedConnection);
    }
    void deliver(const QString &endpoint) { Q_EMIT tokenReceived(endpoint.toUtf8()); }
    void push(const QByteArray &message) { Q_EMIT messageReceived(message); }
};

} // namespace vesk::test
