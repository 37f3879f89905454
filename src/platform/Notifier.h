#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// Desktop notifications. The program posts a notification under an identifier of its own
// ("veskUpdate", a quiz word...) with an in-process payload; the desktop's notification ids
// never leave this layer. Platform code shows no UI and reports no errors to the learner:
// a notice that cannot be shown is dropped.
namespace vesk::platform {

struct Notification
{
    QString identifier; // posting again under the same identifier replaces the shown notice
    QString title;      // plain text
    QString body;       // plain text; escaped for servers that read markup
    QVariantMap userInfo;
    // Buttons as (action key, label). The key "default" is the click on the notice itself.
    QList<QPair<QString, QString>> actions;
    bool sound = true;
};

class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Notifier() override = default;

    // Whether notices can be shown at all (our form of "authorised").
    virtual bool isAvailable() const = 0;
    virtual void post(const Notification &notification) = 0;
    // Withdraws every shown notice posted under `identifier`.
    virtual void remove(const QString &identifier) = 0;

    // The freedesktop notifier when there is a session bus, else the silent one.
    static std::unique_ptr<Notifier> create(QDBusConnection bus = QDBusConnection::sessionBus());

Q_SIGNALS:
    // The learner pressed a button (or, with "default", the notice itself).
    void actionInvoked(const QString &identifier, const QString &actionKey, const QVariantMap &userInfo);
};

// Drops everything.
class SilentNotifier final : public Notifier
{
    Q_OBJECT
public:
    using Notifier::Notifier;
    bool isAvailable() const override { return false; }
    void post(const Notification &) override {}
    void remove(const QString &) override {}
};

// org.freedesktop.Notifications over D-Bus: Notify, CloseNotification, and the ActionInvoked
// and NotificationClosed signals. Every call is asynchronous.
class FreedesktopNotifier final : public Notifier
{
    Q_OBJECT
public:
    static constexpr auto kService = "org.freedesktop.Notifications";
    static constexpr auto kPath = "/org/freedesktop/Notifications";
    static constexpr auto kInterface = "org.freedesktop.Notifications";

    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Whether a notice can be posted: a notification server is on the bus, or the bus starts one
    // on demand.
    static bool serviceAvailable(const QDBusConnection &bus);
    // Whether a notification server is on the bus. One the bus would only start on demand is
    // started (waiting up to a few seconds, once) and counts when it runs.
    static bool serviceRunning(const QDBusConnection &bus);
    bool isAvailable() const override;
    void post(const Notification &notification) override;
    void remove(const QString &identifier) override;

    // Notices shown now, by identifier (tests, and the quiz that replaces its notice).
    int shownCount(const QString &identifier) const;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    struct Shown
    {
        QString identifier;
        QVariantMap userInfo;
    };
    void askCapabilities();
    void send(const Notification &n, uint replaces);

    QDBusConnection m_bus;
    QHash<uint, Shown> m_shown;              // desktop id -> what we posted
    QHash<QString, int> m_pending;           // identifier -> Notify calls awaiting their id
    QHash<QString, int> m_removedWhilePending; // identifier -> replies to close on arrival
    std::optional<bool> m_bodyMarkup; // unknown until the server answers
    QList<Notification> m_waiting;    // posted before that answer, sent when it comes
};

// The launcher badge (a count on the dock or panel icon), via the
// com.canonical.Unity.LauncherEntry signal; whatever else shows a badge (the tray icon's dot)
// follows labelChanged.
class LauncherBadge final : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kInterface = "com.canonical.Unity.LauncherEntry";
    static constexpr auto kPath = "/app/vesk/Vesk/LauncherEntry";
    static constexpr auto kAppUri = "application://app.vesk.Vesk.desktop";

    explicit LauncherBadge(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    QString label() const { return m_label; }
    // "" clears the badge; a number shows it as the count.
    void setLabel(const QString &label);

Q_SIGNALS:
    void labelChanged(const QString &label);

private:
    QDBusConnection m_bus;
    QString m_label;
};

} // namespace vesk::platform
