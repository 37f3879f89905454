// The desktop's colour scheme reaches the theme through the settings portal, asynchronously.
// Runs against a stand-in portal on the session bus (dbus-run-session); skipped without a bus.
#include "ui/PortalSettings.h"
#include "ui/Theme.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace vesk::ui;

class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint colorScheme = 1;
    int reads = 0;

public Q_SLOTS:
    // Read() wraps the value in one more variant, as the real portal does.
    QDBusVariant Read(const QString &group, const QString &key)
    {
        ++reads;
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(colorScheme))));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(true))));
    }
};

class TstPortal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void themeFollowsThePortal()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        // The stand-in portal has a connection of its own, like the real one.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakePortal"));
        QVERIFY(bus.isConnected());
        FakePortal portal;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        QSignalSpy schemes(&PortalSettings::instance(), &PortalSettings::colorSchemeChanged);
        Theme &theme = Theme::instance(); // asks the portal without waiting for it
        QTRY_VERIFY_WITH_TIMEOUT(!schemes.isEmpty(), 5000);
        QVERIFY(theme.isDark());

        // The desktop switches to light while we run.
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                                          QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(QVariant::fromValue(uint(2))));
        QSignalSpy appearance(&theme, &Theme::appearanceChanged);
        QVERIFY(bus.send(changed));
        QTRY_VERIFY_WITH_TIMEOUT(!appearance.isEmpty(), 5000);
        QVERIFY(!theme.isDark());
        QCOMPARE(Theme::background().name(), QStringLiteral("#ffffff"));
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
};

QTEST_MAIN(TstPortal)
#include "tst_portal.moc"
