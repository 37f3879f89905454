#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server for tests: registers itself as org.freedesktop.Notifications on its
// own connection to the session bus (run the test under dbus-run-session, so the bus is a
// private one), records what it is asked to show and can press a notice's buttons.
// Only one process can own the name at a time: give every test that starts one the CTest
// property RESOURCE_LOCK session-bus-notifications.
namespace vesk::test {

struct ShownNotice
{
    uint id = 0;
    QString appName;
    uint replacesId = 0;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    bool closed = false;
};

class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotifications(QObject *parent = nullptr);
    ~FakeNotifications() override;

    // False when there is no session bus or the name is taken.
    bool start(bool bodyMarkup = true);

    QList<ShownNotice> notices() const { return m_notices; }
    QList<ShownNotice> open() const; // not closed
    int notifyCalls() const { return int(m_notices.size()); }
    int closeCalls() const { return m_closeCalls; }
    bool waitForNotifyCalls(int n, int timeoutMs = 5000);

    // The learner presses a button (or the notice itself, with "default").
    void invokeAction(uint id, const QString &actionKey);

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private:
    QDBusConnection m_bus;
    QList<ShownNotice> m_notices;
    uint m_nextId = 1;
    int m_closeCalls = 0;
    bool m_bodyMarkup = true;
    bool m_registered = false;
};

} // namespace vesk::test
