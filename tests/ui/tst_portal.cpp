// The desktop's colour scheme reaches the theme through the settings portal, asynchronously.
// Runs against a stand-in portal on the session bus (dbus-run-session); skipped without a bus.
#include "ui/AppStyle.h"
#include "ui/PortalSettings.h"
#include "ui/Theme.h"

#include <QApplication>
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
        // As the program does: the token palette laid over the desktop's (a light one here).
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        QVERIFY(app);
        installAppStyle(*app);
        QTRY_VERIFY_WITH_TIMEOUT(!schemes.isEmpty(), 5000);
        QVERIFY(theme.isDark());

        // The desktop changes its colour scheme while we run.
        const auto changeScheme = [&bus, &theme](uint scheme) {
            QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                              QStringLiteral("org.freedesktop.portal.Settings"),
                                                              QStringLiteral("SettingChanged"));
            changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                    << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
            QSignalSpy appearance(&theme, &Theme::appearanceChanged);
            QVERIFY(bus.send(changed));
            QTRY_VERIFY_WITH_TIMEOUT(!appearance.isEmpty(), 5000);
        };
        changeScheme(2);
        QVERIFY(!theme.isDark());
        QCOMPARE(Theme::background().name(), QStringLiteral("#ffffff"));
        // Back to "no preference" from dark: the desktop's light palette decides, not the dark
        // one the program laid over it.
        changeScheme(1);
        QVERIFY(theme.isDark());
        changeScheme(0);
        QVERIFY(!theme.isDark());
        QCOMPARE(QApplication::palette().color(QPalette::Window), Theme::background());
        bus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
};

QTEST_MAIN(TstPortal)
#include "tst_portal.moc"
