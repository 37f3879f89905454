/*
 * Posts desktop notices over D-Bus and publishes the launcher's count. A notice passes through up
 * to three stages: it waits until the server has told its capabilities, then its Notify call is
 * pending, and once the reply brings the desktop's id it is entered in m_shown. That table maps
 * ids to the program's identifiers, so replacing, withdrawing and button presses all depend on it.
 * Since replies come later through the event loop, a withdrawal has to cover all three stages.
 */
#include "platform/Notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QSet>

#include <utility>

namespace vesk::platform {

namespace {
Q_LOGGING_CATEGORY(lcNotify, "vesk.notify")

QString str(const char *s)
{
    return QString::fromLatin1(s);
}
} // namespace

std::unique_ptr<Notifier> Notifier::create(QDBusConnection bus)
{
    // A notification server may start (or be activated) later: the freedesktop notifier asks
    // on every post whether one is there.
    if (bus.isConnected())
        return std::make_unique<FreedesktopNotifier>(bus);
    return std::make_unique<SilentNotifier>();
}

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject *parent)
    : Notifier(parent)
    , m_bus(std::move(bus))
{
    // Without a bus no question goes out, and post() drops its notices instead of holding them for
    // an answer.
    if (!m_bus.isConnected())
        return;
    m_bus.connect(str(kService), str(kPath), str(kInterface), QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(str(kService), str(kPath), str(kInterface), QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
    askCapabilities();
}

namespace {
// Whether the notification server is on the bus, only known to the bus (which starts it when a
// call comes), or neither.
enum class ServerPresence { None, OnDemand, Running };
// Asks the bus with blocking calls, first whether the name has an owner and only then whether it
// can be activated, so a running server that the bus could also start counts as Running.
ServerPresence serverPresence(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return ServerPresence::None;
    const QString service = str(FreedesktopNotifier::kService);
    if (bus.interface()->isServiceRegistered(service))
        return ServerPresence::Running;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service) ? ServerPresence::OnDemand
                                                                          : ServerPresence::None;
}
} // namespace

bool FreedesktopNotifier::serviceAvailable(const QDBusConnection &bus)
{
    return serverPresence(bus) != ServerPresence::None;
}

bool FreedesktopNotifier::serviceRunning(const QDBusConnection &bus)
{
    const ServerPresence presence = serverPresence(bus);
    if (presence != ServerPresence::OnDemand)
        return presence == ServerPresence::Running;
    // A server the bus starts on demand (as many desktops have theirs) counts once it has
    // started: the bus answers as soon as it took its name, or failed to start. One that did not
    // start is not asked again on that bus, so a look at the settings never waits twice for a
    // server that hangs; one that comes on the bus later still counts.
    static QSet<QString> failedOn;
    if (failedOn.contains(bus.name()))
        return false;
    QDBusMessage start = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                        QStringLiteral("/org/freedesktop/DBus"),
                                                        QStringLiteral("org.freedesktop.DBus"),
                                                        QStringLiteral("StartServiceByName"));
    start << str(kService) << 0u;
    constexpr int kStartWaitMs = 3000;
    const QDBusMessage reply = bus.call(start, QDBus::Block, kStartWaitMs);
    if (reply.type() == QDBusMessage::ReplyMessage && serverPresence(bus) == ServerPresence::Running)
        return true;
    qCInfo(lcNotify, "the notification server the session bus starts on demand did not start: %s",
           qPrintable(reply.errorMessage()));
    failedOn.insert(bus.name());
    return false;
}

bool FreedesktopNotifier::isAvailable() const
{
    return serviceAvailable(m_bus);
}

void FreedesktopNotifier::askCapabilities()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(str(kService), str(kPath), str(kInterface),
                                                             QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // The answer is stored before the held notices go out, so post() sends them now instead of
    // queueing them again. An error counts as no markup support, which releases them too.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QStringList> reply = *w;
        m_bodyMarkup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
        w->deleteLater();
        const QList<Notification> waiting = std::exchange(m_waiting, {});
        for (const Notification &n : waiting)
            post(n);
    });
}

// The test on m_bodyMarkup asks whether an answer has come, not whether it is true: a server
// without markup gives false and still gets its notices at once.
void FreedesktopNotifier::post(const Notification &notification)
{
    if (!m_bus.isConnected())
        return;
    // Whether the body is escaped depends on the server's answer: hold notices until it is in.
    if (!m_bodyMarkup) {
        // A later notice under the same identifier replaces the waiting one, as it would a shown one.
        m_waiting.removeIf([&](const Notification &n) { return n.identifier == notification.identifier; });
        m_waiting.append(notification);
        return;
    }
    // Zero asks the server for a new notice. If "quiz" is shown under id 7, another post under
    // "quiz" passes 7 and the server replaces that notice.
    uint replaces = 0;
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
        if (it->identifier == notification.identifier) {
            replaces = it.key();
            break;
        }
    }
    send(notification, replaces);
}

void FreedesktopNotifier::send(const Notification &n, uint replaces)
{
    QStringList actions;
    for (const auto &[key, label] : n.actions)
        actions << key << label;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("app.vesk.Vesk"));
    // The notification specification wants urgency as a byte, so a plain int would have the wrong
    // D-Bus type; 1 is normal.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    if (n.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    // Servers that read markup would take "<b>" in a quiz word as formatting.
    const QString body = *m_bodyMarkup ? n.body.toHtmlEscaped() : n.body;

    QDBusMessage call = QDBusMessage::createMethodCall(str(kService), str(kPath), str(kInterface),
                                                       QStringLiteral("Notify"));
    // Order and types must match the signature of Notify. The final -1 leaves the display time to
    // the server.
    call << QStringLiteral("VESK") << replaces << QStringLiteral("app.vesk.Vesk") << n.title << body << actions
         << hints << int(-1);
    const QString identifier = n.identifier;
    const QVariantMap userInfo = n.userInfo;
    // Counted before the reply can arrive, so remove() knows how many ids are still to come.
    ++m_pending[identifier];
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier, userInfo, replaces](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                if (--m_pending[identifier] <= 0)
                    m_pending.remove(identifier);
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    qCWarning(lcNotify) << "the notification service refused a notice:" << reply.error().name();
                    return;
                }
                const uint id = reply.value();
                // The server may answer with a new id, for instance when the old notice had just
                // closed. The old entry would otherwise stay and be counted as still shown.
                if (replaces && replaces != id)
                    m_shown.remove(replaces);
                // remove() ran while this call was on its way, and the notice can be closed only
                // now that its id is known. It is closed without being entered in m_shown.
                if (m_removedWhilePending.contains(identifier)) {
                    if (--m_removedWhilePending[identifier] <= 0)
                        m_removedWhilePending.remove(identifier);
                    m_shown.remove(id);
                    const QDBusMessage close = QDBusMessage::createMethodCall(
                        str(kService), str(kPath), str(kInterface), QStringLiteral("CloseNotification"));
                    m_bus.asyncCall(QDBusMessage(close) << id);
                    return;
                }
                m_shown.insert(id, Shown{identifier, userInfo});
            });
}

void FreedesktopNotifier::remove(const QString &identifier)
{
    m_waiting.removeIf([&](const Notification &n) { return n.identifier == identifier; });
    // Notices without an id yet can't be closed, so their replies are marked instead. With two
    // calls pending the count is 2: the next two ids to arrive are closed, and one from a post
    // made after this call stays.
    if (const int pending = m_pending.value(identifier))
        m_removedWhilePending[identifier] = pending;
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it->identifier != identifier) {
            ++it;
            continue;
        }
        QDBusMessage close = QDBusMessage::createMethodCall(str(kService), str(kPath), str(kInterface),
                                                            QStringLiteral("CloseNotification"));
        close << it.key();
        m_bus.asyncCall(close);
        it = m_shown.erase(it);
    }
}

int FreedesktopNotifier::shownCount(const QString &identifier) const
{
    int n = 0;
    for (const Shown &s : m_shown)
        n += s.identifier == identifier;
    return n;
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd())
        return; // another program's notice
    // A copy, because a slot connected to actionInvoked may call remove() and erase the entry
    // while the signal is still being delivered.
    const Shown shown = *it;
    Q_EMIT actionInvoked(shown.identifier, actionKey, shown.userInfo);
}

// The signal reports the closing of other programs' notices too; for an unknown id the removal
// does nothing. Once the entry is gone, a post under the same identifier opens a new notice.
void FreedesktopNotifier::onClosed(uint id, uint)
{
    m_shown.remove(id);
}

LauncherBadge::LauncherBadge(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

void LauncherBadge::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    if (m_bus.isConnected()) {
        // "12" gives count 12 and a visible badge. Text that is no number, the empty label
        // included, fails to convert and gives 0 with the badge hidden.
        bool isNumber = false;
        const qint64 count = label.toLongLong(&isNumber);
        QVariantMap properties;
        properties.insert(QStringLiteral("count"), isNumber ? count : qint64(0));
        properties.insert(QStringLiteral("count-visible"), isNumber && !label.isEmpty());
        QDBusMessage signal = QDBusMessage::createSignal(str(kPath), str(kInterface), QStringLiteral("Update"));
        signal << str(kAppUri) << properties;
        m_bus.send(signal);
    }
    // Emitted even without a bus, so followers of the label do not depend on the launcher.
    Q_EMIT labelChanged(label);
}

} // namespace vesk::platform
