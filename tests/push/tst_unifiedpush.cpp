/*
 * Checks the UnifiedPush channel by letting it talk over the D-Bus session bus to fake
 * distributors. The usual path is to start the fakes, make the channel, attach signal spies, call
 * registerForPush and wait for the endpoint, which comes back as a tokenReceived signal. The tests
 * share one bus connection, which owns the application's name, and a setting string that the
 * channel reads through a callback. The last test runs a private bus daemon instead.
 */
#include "FakeDistributor.h"
#include "ProcessWaits.h"

#include "platform/PushChannel.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using platform::UnifiedPushChannel;

namespace {
const QString kAppName = QStringLiteral("app.vesk.VeskTest.push");
} // namespace

class TestUnifiedPush : public QObject
{
    Q_OBJECT

    QDBusConnection bus = QDBusConnection::sessionBus();
    QString setting;

    // The channel gets a callback and not a copy of the setting, so a test can change the setting
    // after this call. The callback holds this object's address, so the channel must not outlive
    // it.
    std::unique_ptr<UnifiedPushChannel> makeChannel()
    {
        return std::make_unique<UnifiedPushChannel>([this] { return setting; }, bus, kAppName);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!bus.isConnected())
            QSKIP("no session bus (run under dbus-run-session)");
        QVERIFY(bus.registerService(kAppName));
    }
    void init() { setting.clear(); }

    void registersAndTakesTheEndpointAsTheToken()
    {
        // The setting is empty here, so the channel has to choose by itself. The first fake is
        // ahead both by start order and by name, and the second must not be asked.
        FakeDistributor distributor("aa_first");
        QVERIFY(distributor.start());
        FakeDistributor later("ab_second");
        QVERIFY(later.start());
        auto channel = makeChannel();
        QVERIFY(channel->connectorExported());
        QSignalSpy tokens(channel.get(), &platform::PushChannel::tokenReceived);
        channel->registerForPush();
        QVERIFY(distributor.waitForRegistrations(1));
        const DistributorRegistration r = distributor.registrations().constFirst();
        QCOMPARE(r.service, kAppName);
        QVERIFY(r.withDescription);
        QCOMPARE(r.token.size(), 36);
        QTRY_COMPARE(tokens.size(), 1);
        // Two different tokens meet here: r.token names the registration between channel and
        // distributor, while the signal carries the endpoint address as UTF-8 bytes.
        QCOMPARE(tokens.constFirst().constFirst().toByteArray(), r.endpoint.toUtf8());
        QCOMPARE(channel->distributor(), distributor.busName());
        QCOMPARE(later.registerCalls(), 0);

        // Quitting withdraws the registration.
        channel->unregisterFromPush();
        QTRY_COMPARE(distributor.unregistered(), QStringList{r.token});
    }

    void theConfiguredDistributorWinsAndAFirstVersionOneIsAskedAgain()
    {
        FakeDistributor distributor("aa_first");
        QVERIFY(distributor.start());
        FakeDistributor chosen("zz_chosen");
        QVERIFY(chosen.start());
        chosen.setFirstVersion(true);
        setting = chosen.busName();
        auto channel = makeChannel();
        QSignalSpy tokens(channel.get(), &platform::PushChannel::tokenReceived);
        channel->registerForPush();
        QVERIFY(chosen.waitForRegistrations(1));
        // Two calls lead to one registration without a description, whereas the distributor in the
        // test above got one with it: the channel asks again in the simpler form.
        QCOMPARE(chosen.registerCalls(), 2);
        QVERIFY(!chosen.registrations().constFirst().withDescription);
        QTRY_COMPARE(tokens.size(), 1);
        QCOMPARE(distributor.registerCalls(), 0);
    }

    void refusalsAndAMissingDistributorFail()
    {
        auto channel = makeChannel();
        QSignalSpy failures(channel.get(), &platform::PushChannel::registrationFailed);
        setting = QStringLiteral("org.unifiedpush.Distributor.nobody_here");
        channel->registerForPush();
        QTRY_COMPARE(failures.size(), 1);

        FakeDistributor refusing("aa_refusing");
        QVERIFY(refusing.start());
        refusing.setRefusal("REGISTRATION_REFUSED");
        // Changed while the channel already exists: the new value counts at the next
        // registerForPush, and the earlier failure does not stop a new try. The spy keeps
        // counting, so this failure makes 2.
        setting = refusing.busName();
        channel->registerForPush();
        QTRY_COMPARE(failures.size(), 2);
        QVERIFY(failures.last().constFirst().toString().contains("REGISTRATION_REFUSED"));
    }

    void onlyOurDistributorIsHeard()
    {
        FakeDistributor distributor("aa_first");
        QVERIFY(distributor.start());
        FakeDistributor stranger("zz_stranger");
        QVERIFY(stranger.start());
        setting = distributor.busName();
        auto channel = makeChannel();
        QSignalSpy tokens(channel.get(), &platform::PushChannel::tokenReceived);
        QSignalSpy messages(channel.get(), &platform::PushChannel::messageReceived);
        QSignalSpy gone(channel.get(), &platform::PushChannel::unregistered);
        channel->registerForPush();
        QTRY_COMPARE(tokens.size(), 1);
        const QString token = distributor.registrations().constFirst().token;

        distributor.sendNewEndpoint(kAppName, "a-foreign-token", "https://push.example.org/x");
        stranger.sendNewEndpoint(kAppName, token, "https://push.example.org/y");
        // Plain http to an outside host is dropped, though the same scheme is taken further down
        // for the loopback address 127.0.0.1.
        distributor.sendNewEndpoint(kAppName, token, "http://example.org/e");
        distributor.sendNewEndpoint(kAppName, token, "not a url");
        // Leading spaces are legal in JSON, so these 5002 bytes would parse as an empty object: it
        // is the size that gets them dropped. The next message is short and valid, but an array
        // instead of an object.
        distributor.sendMessage(kAppName, token, QByteArray(5000, ' ') + "{}");
        distributor.sendMessage(kAppName, token, "[1]");
        distributor.sendMessage(kAppName, "a-foreign-token", R"({"word":"x"})");
        stranger.sendMessage(kAppName, token, R"({"word":"y"})");
        stranger.sendUnregistered(kAppName, token);
        // Then the calls that count, in order behind the dropped ones.
        distributor.sendNewEndpoint(kAppName, token, "http://127.0.0.1:9/up");
        distributor.sendMessage(kAppName, token, R"({"word":"apple"})");
        distributor.sendMessage(kAppName, token, R"({"word":"pear"})", true);
        distributor.sendUnregistered(kAppName, token);

        // The withdrawal is sent last and D-Bus keeps one sender's calls in order, so once it has
        // arrived the distributor's earlier calls are done and the counts need no waiting. Of the
        // two tokens, one is from registering and one is the loopback address.
        QTRY_COMPARE(gone.size(), 1);
        QCOMPARE(tokens.size(), 2);
        QCOMPARE(tokens.last().constFirst().toByteArray(), QByteArray("http://127.0.0.1:9/up"));
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.at(0).constFirst().toByteArray(), QByteArray(R"({"word":"apple"})"));
        QCOMPARE(messages.at(1).constFirst().toByteArray(), QByteArray(R"({"word":"pear"})"));
    }

    // Notices are allowed only while a notification server is on the bus: one the bus knows how
    // to start on demand, but which does not start, allows nothing. On a bus of the test's own,
    // whose only notification server is such a one.
    void noticesAreAllowedOnlyWithANotificationServerOnTheBus()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("services"));
        const QString service = QStringLiteral("org.freedesktop.Notifications");
        QFile file(dir.filePath("services/" + service + ".service"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[D-BUS Service]\nName=" + service.toUtf8() + "\nExec=/bin/false\n");
        file.close();
        QFile config(dir.filePath("bus.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:tmpdir=" + dir.path().toUtf8() + "</listen>"
                     "<servicedir>" + dir.filePath("services").toUtf8() + "</servicedir>"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                     "</busconfig>\n");
        config.close();
        QProcess daemon;
        daemon.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        if (!daemon.waitForStarted(kProcessWaitMs))
            QSKIP("dbus-daemon is not installed");
        // A failed QVERIFY returns from the function, so the cleanup sits in a guard. Locals go in
        // reverse order: the channel and the connection objects declared below are gone before
        // this runs, and the process object outlives it.
        const auto stop = qScopeGuard([&daemon] {
            QDBusConnection::disconnectFromBus("vesk-test-own-bus");
            QDBusConnection::disconnectFromBus("vesk-test-own-bus-server");
            daemon.terminate();
            daemon.waitForFinished(kProcessWaitMs);
        });
        QVERIFY(waitForLine(daemon));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        QDBusConnection ownBus = QDBusConnection::connectToBus(address, "vesk-test-own-bus");
        QVERIFY(ownBus.isConnected());
        // Makes sure the case is the intended one: the name is listed as startable, so a check
        // that went by this list would wrongly answer Authorized.
        QVERIFY(ownBus.interface()->activatableServiceNames().value().contains(service));
        UnifiedPushChannel channel({}, ownBus, kAppName);
        QCOMPARE(channel.authorizationStatus(), platform::PushAuthorization::Denied);
        QCOMPARE(channel.requestAuthorization(), platform::PushAuthorization::Denied);

        // A second connection takes the name, as a running server would. The same channel now
        // answers differently, so the earlier denial is not held on to.
        QDBusConnection server = QDBusConnection::connectToBus(address, "vesk-test-own-bus-server");
        QVERIFY(server.registerService(service));
        QCOMPARE(channel.authorizationStatus(), platform::PushAuthorization::Authorized);
    }
};

QTEST_GUILESS_MAIN(TestUnifiedPush)
#include "tst_unifiedpush.moc"
