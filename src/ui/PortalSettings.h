#pragma once

#include <QObject>
#include <QDBusMessage>
#include <QVariant>

#include <optional>

// The desktop's appearance preferences as the XDG settings portal publishes them: the
// colour scheme and whether motion should be reduced. Everything is asked asynchronously; the
// answers and later changes arrive as signals, so start-up never waits on D-Bus.
namespace vesk::ui {

class PortalSettings : public QObject
{
    Q_OBJECT
public:
    static PortalSettings &instance();

    // Asks the portal once (no-op when already asked or when there is no session bus).
    void start();

    // "color-scheme": 1 prefers dark, 2 prefers light, anything else expresses no preference.
    // Accepts the value as Read() nests it (a variant inside a variant) or as ReadOne() gives it.
    static std::optional<bool> parseColorScheme(const QVariant &value);
    // "reduced-motion" of org.freedesktop.appearance: 1 asks for reduced motion, 0 does not.
    static std::optional<bool> parseReducedMotion(const QVariant &value);
    // "enable-animations" of org.gnome.desktop.interface (older desktops): a Boolean.
    static std::optional<bool> parseAnimationsEnabled(const QVariant &value);

Q_SIGNALS:
    // nullopt: the desktop has no preference (follow the palette).
    void colorSchemeChanged(std::optional<bool> prefersDark);
    void animationsEnabledChanged(bool enabled);

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage &message); // SettingChanged(s group, s key, v value)

private:
    PortalSettings() = default;
    void read(const QString &group, const QString &key);
    void deliver(const QString &group, const QString &key, const QVariant &value);

    bool m_started = false;
};

} // namespace vesk::ui
