#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// A UnifiedPush distributor for tests and the demo: owns org.unifiedpush.Distributor.<name> on a
// connection of its own to the session bus (run tests under dbus-run-session), accepts
// registrations, hands each one an endpoint through the application's connector and pushes
// messages to it. Tests can also make it send whatever a misbehaving distributor might.
namespace vesk::test {

struct DistributorRegistration
{
    QString service;
    QString token;
    QString description;
    QString endpoint;
    bool withDescription = true;
};

class FakeDistributor : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.unifiedpush.Distributor1")
public:
    // `makeEndpoint(n)` gives the endpoint of the n-th registration (from 1).
    explicit FakeDistributor(QString name, std::function<QString(int)> makeEndpoint = {}, QObject *parent = nullptr);
    ~FakeDistributor() override;

    bool start(); // false without a session bus or when the name is taken
    QString busName() const;
    QString uniqueName() const { return m_bus.baseService(); }

    // Refuses the three-argument Register, as distributors of the first version do.
    void setFirstVersion(bool on) { m_firstVersion = on; }
    // Answers every Register with this result instead of success.
    void setRefusal(QString result) { m_refusal = std::move(result); }

    QList<DistributorRegistration> registrations() const { return m_registrations; }
    int registerCalls() const { return m_registerCalls; }
    QStringList unregistered() const { return m_unregistered; }
    bool waitForRegistrations(int n, int timeoutMs = 5000);

    // Calls on the connector of `service` (asynchronous).
    void sendNewEndpoint(const QString &service, const QString &token, const QString &endpoint);
    void sendMessage(const QString &service, const QString &token, const QByteArray &message, bool asText = false);
    void sendUnregistered(const QString &service, const QString &token);
    // Pushes `message` to the registration that holds `endpoint`; false when none does.
    bool push(const QString &endpoint, const QByteArray &message);

public Q_SLOTS:
    QString Register(const QString &service, const QString &token, const QString &description, QString &reason);
    QString Register(const QString &service, const QString &token, QString &reason);
    void Unregister(const QString &token);

private:
    QString registerOne(const QString &service, const QString &token, const QString &description,
                        bool withDescription, QString &reason);

    QString m_name;
    QString m_connectionName;
    QDBusConnection m_bus;
    std::function<QString(int)> m_makeEndpoint;
    QList<DistributorRegistration> m_registrations;
    QStringList m_unregistered;
    QString m_refusal;
    int m_registerCalls = 0;
    bool m_firstVersion = false;
    bool m_registered = false;
};

} // namespace vesk::test
