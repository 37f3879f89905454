#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Remote push messages for quiz notifications. The program asks the channel to register; the
// channel later hands over the device token (the bytes the push service addresses this
// installation by) or an error, and every message pushed to the device. Platform code shows no
// UI: failures are reported through registrationFailed and only logged by the caller.
namespace vesk::platform {

// Whether the desktop lets us show notices. Asking never prompts: it gives the same answer.
enum class PushAuthorization { NotDetermined = 0, Denied = 1, Authorized = 2, Provisional = 3, Ephemeral = 4 };

class PushChannel : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PushChannel() override = default;

    virtual PushAuthorization authorizationStatus() const = 0;
    PushAuthorization requestAuthorization() { return authorizationStatus(); }
    // Starts a registration; tokenReceived or registrationFailed follows (never synchronously).
    virtual void registerForPush() = 0;
    // Withdraws the registration (at quit). Fire and forget.
    virtual void unregisterFromPush() {}

    // Where the distributor the learner named is read when a registration starts; the push
    // manager sets it from the user defaults. A channel with no choice of distributor ignores it.
    virtual void setDistributorSetting(std::function<QString()> setting) { Q_UNUSED(setting) }

    // UnifiedPush on the session bus when there is one, else NoPushChannel.
    static std::unique_ptr<PushChannel> create(QDBusConnection bus = QDBusConnection::sessionBus());

Q_SIGNALS:
    void tokenReceived(const QByteArray &token);
    void registrationFailed(const QString &description);
    // A JSON object of at most kMaxMessageBytes.
    void messageReceived(const QByteArray &message);
    // The distributor dropped our registration: the token is no longer valid.
    void unregistered();
};

// No session bus: notices are denied and every registration fails.
class NoPushChannel final : public PushChannel
{
    Q_OBJECT
public:
    using PushChannel::PushChannel;
    PushAuthorization authorizationStatus() const override { return PushAuthorization::Denied; }
    void registerForPush() override;
};

class UnifiedPushConnector;

// UnifiedPush over D-Bus. The connector object org.unifiedpush.Connector1 lives at
// /org/unifiedpush/Connector on `bus` (the connection that owns the application's name); the
// distributor is the configured one, else the first org.unifiedpush.Distributor.* name in sorted
// order. The connection token is a random UUID made per process; it is never stored or logged.
// Calls that carry another token or come from anyone but the distributor are dropped, as are
// endpoints that are not https (http only to a loopback host) and messages that are too large or
// not a JSON object.
class UnifiedPushChannel final : public PushChannel
{
    Q_OBJECT
public:
    static constexpr auto kConnectorPath = "/org/unifiedpush/Connector";
    static constexpr auto kConnectorInterface = "org.unifiedpush.Connector1";
    static constexpr auto kDistributorPath = "/org/unifiedpush/Distributor";
    static constexpr auto kDistributorInterface = "org.unifiedpush.Distributor1";
    static constexpr auto kDistributorPrefix = "org.unifiedpush.Distributor.";
    static constexpr auto kAppId = "app.vesk.Vesk";
    static constexpr int kMaxMessageBytes = 4096;

    // `appId`: the bus name the distributor calls back (the one `bus` owns). The distributor named
    // by `distributorSetting()` is used when it gives a name.
    explicit UnifiedPushChannel(std::function<QString()> distributorSetting,
                                QDBusConnection bus = QDBusConnection::sessionBus(),
                                QString appId = QString::fromLatin1(kAppId), QObject *parent = nullptr);
    ~UnifiedPushChannel() override;

    PushAuthorization authorizationStatus() const override;
    void registerForPush() override;
    void unregisterFromPush() override;
    void setDistributorSetting(std::function<QString()> setting) override { m_distributorSetting = std::move(setting); }

    // The distributor's bus name chosen by the last registration ("" before).
    QString distributor() const { return m_distributor; }
    bool connectorExported() const { return m_exported; }

private:
    friend class UnifiedPushConnector;
    void callRegister(const QString &distributor, bool withDescription);
    bool accepts(const QString &token, const QString &sender) const;
    void onNewEndpoint(const QString &token, const QString &endpoint, const QString &sender);
    void onMessage(const QString &token, const QByteArray &message, const QString &sender);
    void onUnregistered(const QString &token, const QString &sender);

    std::function<QString()> m_distributorSetting;
    QDBusConnection m_bus;
    QString m_appId;
    UnifiedPushConnector *m_connector = nullptr;
    QString m_token;
    QString m_distributor;      // well-known name
    QString m_distributorOwner; // its unique name, the only sender we listen to
    bool m_exported = false;
};

// The exported object; its slots are the connector's D-Bus methods.
class UnifiedPushConnector : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.unifiedpush.Connector1")
public:
    explicit UnifiedPushConnector(UnifiedPushChannel &channel);

public Q_SLOTS:
    void NewEndpoint(const QString &token, const QString &endpoint);
    void Message(const QString &token, const QByteArray &message, const QString &id);
    void Message(const QString &token, const QString &message, const QString &id);
    void Unregistered(const QString &token);

private:
    QString caller() const;
    UnifiedPushChannel &m_channel;
};

} // namespace vesk::platform
