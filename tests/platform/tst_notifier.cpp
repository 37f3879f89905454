/*
 * Sends notices and launcher badge updates over a real session bus and checks what arrives at the
 * other end. The notice tests start a fake notification server first, then post through a notifier
 * and compare the calls the server recorded. The server's replies come back through the event
 * loop, so the tests wait with a timeout before they rely on an id or a count. The badge test
 * needs no server: an observer on a second bus connection collects the signals.
 */
#include "platform/Notifier.h"

#include "FakeNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QSignalSpy>
#include <QTest>

using namespace vesk::platform;
using vesk::test::FakeNotifications;

// Listens for the launcher-entry signal on a connection of its own, as a dock would.
class BadgeObserver : public QObject
{
    Q_OBJECT
public:
    // Kept in order of arrival, which the badge test relies on when it reads the first and second
    // entries.
    QList<QPair<QString, QVariantMap>> updates;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("badge-observer"));
    bool listen()
    {
        // The empty service name accepts the signal from any sender. The slot's argument types
        // have to match the signal's, or the bus connection refuses and this returns false.
        return bus.connect(QString(), QString::fromLatin1(LauncherBadge::kPath),
                           QString::fromLatin1(LauncherBadge::kInterface), QStringLiteral("Update"), this,
                           SLOT(onUpdate(QString, QVariantMap)));
    }
    // Releases the connection's name while the member still holds a reference; the connection
    // itself closes when that last reference goes. Without this the name would stay taken after
    // the test.
    ~BadgeObserver() override { QDBusConnection::disconnectFromBus(QStringLiteral("badge-observer")); }
public Q_SLOTS:
    void onUpdate(const QString &uri, const QVariantMap &properties) { updates.append({uri, properties}); }
};

class TstNotifier : public QObject
{
    Q_OBJECT

    static Notification notice(const QString &identifier, const QString &body)
    {
        Notification n;
        n.identifier = identifier;
        n.title = QStringLiteral("Title");
        n.body = body;
        // The identifier doubles as the key, so a press can be traced to the notice whose info it
        // carries.
        n.userInfo = {{identifier, true}};
        n.actions = {{QStringLiteral("default"), QStringLiteral("Open")}};
        return n;
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each test function, and a skip here skips that function too.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
    }

    void withoutAServiceNothingIsAvailable()
    {
        // A server that starts on demand would be woken by the first call, so its absence could
        // not be tested. If this query itself fails, the test goes on.
        const QDBusReply<QStringList> activatable = QDBusConnection::sessionBus().interface()->activatableServiceNames();
        if (activatable.isValid() && activatable.value().contains(QStringLiteral("org.freedesktop.Notifications")))
            QSKIP("a notification server is installed on this machine and starts on demand");
        QVERIFY(!FreedesktopNotifier::serviceAvailable(QDBusConnection::sessionBus()));
        auto notifier = Notifier::create();
        QVERIFY(!notifier->isAvailable());
        notifier->post(notice("x", "y")); // dropped: no server is there to take it
    }

    void postsPressesAndWithdraws()
    {
        FakeNotifications server;
        QVERIFY(server.start());
        auto notifier = Notifier::create();
        QVERIFY(notifier->isAvailable());
        QSignalSpy pressed(notifier.get(), &Notifier::actionInvoked);

        notifier->post(notice("veskUpdate", "Version 2.0 <b>now</b> & more"));
        QVERIFY(server.waitForNotifyCalls(1));
        const auto shown = server.notices().constFirst();
        QCOMPARE(shown.summary, "Title");
        QCOMPARE(shown.body, "Version 2.0 &lt;b&gt;now&lt;/b&gt; &amp; more"); // server reads markup
        QCOMPARE(shown.actions, QStringList({"default", "Open"}));
        QCOMPARE(shown.hints.value("desktop-entry").toString(), "app.vesk.Vesk");
        QVERIFY(shown.hints.contains("sound-name"));
        // The shown count belongs to the concrete class. The cast is unchecked, so it holds only
        // while create() returns a FreedesktopNotifier here.
        auto *fd = static_cast<FreedesktopNotifier *>(notifier.get());
        // The server having received the call is not enough: the notifier learns the notice's id
        // only from the reply, and needs it to match a press.
        QTRY_COMPARE_WITH_TIMEOUT(fd->shownCount("veskUpdate"), 1, 5000);

        server.invokeAction(shown.id, "default");
        server.invokeAction(shown.id + 100, "default"); // another program's notice
        QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 1, 5000);
        QCOMPARE(pressed.at(0).at(0).toString(), "veskUpdate");
        QCOMPARE(pressed.at(0).at(1).toString(), "default");
        QCOMPARE(pressed.at(0).at(2).toMap().value("veskUpdate"), QVariant(true));

        // Posting again under the same identifier replaces the notice.
        notifier->post(notice("veskUpdate", "again"));
        QVERIFY(server.waitForNotifyCalls(2));
        // The id from the first reply goes out again with the second post, so the server swaps the
        // notice and one stays open, not two.
        QCOMPARE(server.notices().at(1).replacesId, shown.id);
        QTRY_COMPARE_WITH_TIMEOUT(server.open().size(), 1, 5000);

        notifier->post(notice("quiz", "word"));
        QVERIFY(server.waitForNotifyCalls(3));
        QTRY_COMPARE_WITH_TIMEOUT(fd->shownCount("quiz"), 1, 5000);
        notifier->remove("veskUpdate");
        // Two notices were open, "again" and "word". The count drops to 1 once the close request
        // has arrived, and the one left must be the quiz.
        QTRY_COMPARE_WITH_TIMEOUT(server.open().size(), 1, 5000);
        QCOMPARE(server.open().constFirst().body, "word");
        QCOMPARE(fd->shownCount("veskUpdate"), 0);
    }

    void plainServersGetThePlainBody()
    {
        FakeNotifications server;
        QVERIFY(server.start(false));
        FreedesktopNotifier notifier;
        notifier.post(notice("q", "a < b")); // before the capabilities answer: held until it comes
        notifier.post(notice("q", "a < c")); // replaces the held one
        QVERIFY(server.waitForNotifyCalls(1));
        // The bare "<" arrives as written, while the server started with its default argument gets
        // "&lt;" in the test above.
        QCOMPARE(server.notices().constFirst().body, "a < c");
        QTest::qWait(50); // a real session bus: a second notice would come in its own time, with no later event to wait for
        QCOMPARE(server.notices().size(), 1);
    }

    void removeBeforeTheServerAnsweredStillWithdraws()
    {
        FakeNotifications server;
        QVERIFY(server.start());
        FreedesktopNotifier notifier;
        notifier.post(notice("quiz", "q"));
        notifier.remove("quiz"); // still held for the capabilities answer: never sent
        notifier.post(notice("first", "f"));
        QVERIFY(server.waitForNotifyCalls(1)); // the capabilities are known from here on
        QCOMPARE(server.notices().constFirst().summary, "Title");
        // "q" was posted earlier, so "f" being the first body to arrive shows that the removed
        // notice was dropped from the queue.
        QCOMPARE(server.notices().constFirst().body, "f");
        notifier.post(notice("veskUpdate", "v"));
        notifier.remove("veskUpdate"); // the Notify reply has not come back yet
        QVERIFY(server.waitForNotifyCalls(2));
        // With no id known yet, the removal has to be remembered and carried out when the reply
        // brings one. Forgetting it would leave "v" open beside "f".
        QTRY_COMPARE_WITH_TIMEOUT(server.closeCalls(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(server.open().size(), 1, 5000);
        QCOMPARE(server.open().constFirst().body, "f");
    }

    void badgeSendsTheLauncherEntrySignal()
    {
        BadgeObserver observer;
        // Has to come before the first label, as the bus does not keep signals for late listeners.
        QVERIFY(observer.listen());
        LauncherBadge badge;
        QSignalSpy changed(&badge, &LauncherBadge::labelChanged);
        badge.setLabel("1");
        badge.setLabel("1"); // no change, no second signal
        badge.setLabel("");
        // Three calls make two changes, from empty to "1" and back to empty, so two updates are
        // expected.
        QTRY_COMPARE_WITH_TIMEOUT(observer.updates.size(), 2, 5000);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(observer.updates.at(0).first, "application://app.vesk.Vesk.desktop");
        QCOMPARE(observer.updates.at(0).second.value("count").toLongLong(), 1);
        QCOMPARE(observer.updates.at(0).second.value("count-visible").toBool(), true);
        QCOMPARE(observer.updates.at(1).second.value("count-visible").toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TstNotifier)
#include "tst_notifier.moc"
