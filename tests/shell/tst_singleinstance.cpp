/*
 * Runs a helper program as separate processes to check that only one instance stays and later
 * launches hand it their commands. Each test picks the transport through the child's environment,
 * then forwardsEverything() starts a first instance and launches three more under the same name.
 * The two sides are compared by their standard output: the later launch says "forwarded" and
 * exits, and the first prints the command it received. One line is read after each launch, so the
 * order of launches and reads must stay paired.
 */
#include "support/ProcessWaits.h"

#include <QDBusConnection>
#include <QProcess>
#include <QTest>

// Two processes on the test's private session bus (and, without a bus, on the local socket):
// the second launch forwards its command to the first and exits.
class TstSingleInstance : public QObject
{
    Q_OBJECT

    QString helper = qEnvironmentVariable("VESK_INSTANCE_HELPER");

    // The number is this test's own process id, not a helper's. All launches in one run therefore
    // share the name, while another run at the same time gets a different one.
    static QString uniqueName()
    {
        return QStringLiteral("app.vesk.VeskTest%1").arg(QCoreApplication::applicationPid());
    }

    // Starts the first instance and waits for its "primary" line.
    bool startPrimary(QProcess &primary, const QString &name, const QProcessEnvironment &env,
                      const QByteArray &expected)
    {
        primary.setProcessEnvironment(env);
        primary.start(helper, {name});
        if (!primary.waitForStarted(vesk::test::kProcessWaitMs))
            return false;
        vesk::test::waitForLine(primary);
        const QByteArray line = primary.readLine().trimmed();
        // Silence from the helper leaves an empty line, which fails here like a wrong one. The
        // result is a bool because QVERIFY can't be used in a function that returns a value.
        if (line != expected)
            qWarning() << "first instance said" << line << primary.readAllStandardError();
        return line == expected;
    }

    QByteArray launchSecond(const QString &name, const QStringList &extra, const QProcessEnvironment &env,
                            int *exitCode)
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(helper, QStringList{name} + extra);
        if (!second.waitForFinished(vesk::test::kProcessWaitMs)) {
            // A launch that hasn't ended in time took the first role or hangs. It is killed and
            // waited for, so that it doesn't live on under the shared name.
            second.kill();
            second.waitForFinished(1000);
        }
        *exitCode = second.exitCode();
        return second.readAllStandardOutput().trimmed();
    }

    static QByteArray nextLine(QProcess &process)
    {
        vesk::test::waitForLine(process);
        return process.readLine().trimmed();
    }

    // A failed check in here returns from this helper only, not from the slot that called it. The
    // slots call it as their last statement, so nothing runs on after a failure.
    void forwardsEverything(const QProcessEnvironment &env, const QByteArray &transport)
    {
        QProcess primary;
        QVERIFY(startPrimary(primary, uniqueName(), env, "primary " + transport));
        int code = -1;
        QCOMPARE(launchSecond(uniqueName(), {}, env, &code), "forwarded");
        QCOMPARE(code, 0);
        QCOMPARE(nextLine(primary), "activate");
        // The word is one list element and passes through no shell, so its double space and
        // Cyrillic letters arrive as written.
        QCOMPARE(launchSecond(uniqueName(), {"--add-word", "look up  слово"}, env, &code), "forwarded");
        QCOMPARE(nextLine(primary), "addWord look up  слово");
        QCOMPARE(launchSecond(uniqueName(), {"--add-selection"}, env, &code), "forwarded");
        QCOMPARE(nextLine(primary), "addSelection");
        QCOMPARE(primary.state(), QProcess::Running);
        // The first instance has to be gone before the next slot, which uses the same name again.
        primary.kill();
        primary.waitForFinished(3000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // When this slot fails, Qt Test skips the others, so they needn't check the path.
        QVERIFY2(!helper.isEmpty(), "VESK_INSTANCE_HELPER is not set");
    }

    void secondLaunchForwardsOverDBus()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (run the tests under dbus-run-session)");
        forwardsEverything(QProcessEnvironment::systemEnvironment(), "dbus");
    }

    void secondLaunchForwardsOverTheLocalSocketWithoutABus()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The address leads nowhere, so connecting fails and the helper has to use the local
        // socket. Only the child's environment changes; the test's own bus connection is
        // untouched.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vesk-test-bus");
        forwardsEverything(env, "local");
    }

    void aStaleSocketFromACrashedInstanceIsTakenOver()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vesk-test-bus");
        QProcess crashed;
        QVERIFY(startPrimary(crashed, uniqueName(), env, "primary local"));
        crashed.kill(); // leaves its socket file behind
        // Without this wait the old process might still answer on the socket, and the next one
        // would forward to it instead of taking over.
        crashed.waitForFinished(3000);
        forwardsEverything(env, "local");
    }
};

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
