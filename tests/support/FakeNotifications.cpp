/*
 * Stands in for the desktop's notification server and keeps a history of what it was sent. start()
 * exports the slots and claims the name; Notify then appends to m_notices, and replacing or
 * closing a notice only sets its `closed` flag. Tests read that history through notices() and
 * open(), while invokeAction and CloseNotification send signals back to the application over
 * m_bus.
 */
#include "FakeNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QTest>

namespace vesk::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

FakeNotifications::FakeNotifications(QObject *parent)
    : QObject(parent)
    , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("vesk-fake-notifications")))
{
}

FakeNotifications::~FakeNotifications()
{
    if (m_registered) {
        m_bus.unregisterObject(kPath);
        m_bus.unregisterService(kService);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("vesk-fake-notifications"));
}

bool FakeNotifications::start(bool bodyMarkup)
{
    // Set before the name is claimed, so the first GetCapabilities call already gives the chosen
    // answer.
    m_bodyMarkup = bodyMarkup;
    if (!m_bus.isConnected())
        return false;
    if (!m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots))
        return false;
    m_registered = m_bus.registerService(kService);
    return m_registered;
}

QList<ShownNotice> FakeNotifications::open() const
{
    QList<ShownNotice> out;
    for (const auto &n : m_notices)
        if (!n.closed)
            out << n;
    return out;
}

bool FakeNotifications::waitForNotifyCalls(int n, int timeoutMs)
{
    // Entries are never removed and each Notify adds one, so the list size serves as the call
    // count.
    return QTest::qWaitFor([&] { return notifyCalls() >= n; }, timeoutMs);
}

// Sends the signal for whatever id it is given and leaves the notice's `closed` flag alone.
// kService doubles as the interface name, as the two strings are the same.
void FakeNotifications::invokeAction(uint id, const QString &actionKey)
{
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << actionKey;
    m_bus.send(signal);
}

uint FakeNotifications::Notify(const QString &appName, uint replacesId, const QString &, const QString &summary,
                               const QString &body, const QStringList &actions, const QVariantMap &hints, int)
{
    ShownNotice n;
    n.appName = appName;
    n.replacesId = replacesId;
    n.summary = summary;
    n.body = body;
    n.actions = actions;
    n.hints = hints;
    // A replacement keeps its id and uses up no new one. Notify with 0 gives id 1; replacing 1
    // adds a second entry with id 1 and closes the first, so open() shows one notice while
    // notifyCalls() is 2. The next new notice gets id 2. Ids start at 1 because 0 means that
    // nothing is replaced.
    if (replacesId) {
        for (auto &old : m_notices)
            if (old.id == replacesId)
                old.closed = true;
        n.id = replacesId;
    } else {
        n.id = m_nextId++;
    }
    m_notices << n;
    return n.id;
}

void FakeNotifications::CloseNotification(uint id)
{
    // Counts every request, even for an unknown or already closed id; the signal below goes out
    // only if an open notice was found.
    ++m_closeCalls;
    bool found = false;
    for (auto &n : m_notices) {
        if (n.id == id && !n.closed) {
            n.closed = true;
            found = true;
        }
    }
    if (found) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("NotificationClosed"));
        // In the notification specification, reason 3 means closed by a call to CloseNotification.
        signal << id << uint(3);
        m_bus.send(signal);
    }
}

QStringList FakeNotifications::GetCapabilities()
{
    QStringList caps{QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("sound")};
    if (m_bodyMarkup)
        caps << QStringLiteral("body-markup");
    return caps;
}

QString FakeNotifications::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("VESK tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

} // namespace vesk::test
