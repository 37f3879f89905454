/*
 * Turns three desktop settings read over the session bus into two signals. start() subscribes to
 * changes and then sends one asynchronous read for each key. First answers and later changes both
 * end in deliver(), which picks the parser by group and key and emits the result.
 */
#include "ui/PortalSettings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace vesk::ui {
namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kReducedMotion = QStringLiteral("reduced-motion");
const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimations = QStringLiteral("enable-animations");

// Read() wraps the value in one more variant than ReadOne(); peel until a plain value is left.
QVariant unwrap(QVariant value)
{
    // Read() gives a number as a variant in a variant: the first round leaves the inner variant,
    // the second the number, and the third stops. The limit bounds the work on deeper nesting.
    for (int i = 0; i < 4; ++i) {
        if (value.canConvert<QDBusVariant>() && value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const auto arg = value.value<QDBusArgument>();
            if (arg.currentType() != QDBusArgument::VariantType)
                break;
            value = arg.asVariant();
            if (value.metaType() == QMetaType::fromType<QDBusVariant>())
                value = value.value<QDBusVariant>().variant();
        } else
            break;
    }
    return value;
}

} // namespace

PortalSettings &PortalSettings::instance()
{
    // Never deleted, so no destructor runs during exit after the application object is gone.
    static PortalSettings *settings = new PortalSettings();
    return *settings;
}

// A number setting ("u"); text that happens to hold digits does not count.
static std::optional<uint> readUInt(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    bool ok = false;
    const uint number = value.toUInt(&ok);
    if (!ok || value.metaType().id() == QMetaType::QString)
        return std::nullopt;
    return number;
}

std::optional<bool> PortalSettings::parseColorScheme(const QVariant &raw)
{
    const auto scheme = readUInt(raw);
    // An empty optional equals neither number, so an unreadable value falls through to no
    // preference.
    if (scheme == 1u)
        return true;
    if (scheme == 2u)
        return false;
    return std::nullopt;
}

std::optional<bool> PortalSettings::parseReducedMotion(const QVariant &raw)
{
    const auto setting = readUInt(raw);
    if (!setting)
        return std::nullopt;
    // Numbers other than 1 count as no reduction; only a value that is not a number gives nullopt.
    return *setting == 1;
}

std::optional<bool> PortalSettings::parseAnimationsEnabled(const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    // Checked by type because toBool() would also accept numbers and text.
    if (value.metaType().id() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

void PortalSettings::start()
{
    if (m_started)
        return;
    // Set before the bus is checked, so a later call does not try again after a failed connection.
    m_started = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the reads, so a change made while they are under way is not missed. A
    // failure here only costs later changes; the reads still go out.
    if (!bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(onSettingChanged(QDBusMessage))))
        qWarning("vesk: cannot watch the settings portal: %s", qPrintable(bus.lastError().message()));
    read(kAppearance, kColorScheme);
    read(kAppearance, kReducedMotion);
    read(kGnomeInterface, kAnimations);
}

void PortalSettings::read(const QString &group, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << group << key;
    // An answer that takes over 3 seconds finishes as an error and is dropped like any other
    // failed read.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, group, key] {
        // Deleted later because the watcher is still emitting the signal that runs this code.
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        // No portal, or a portal that does not know the key: keep the palette's answer.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        deliver(group, key, reply.arguments().constFirst());
    });
}

void PortalSettings::onSettingChanged(const QDBusMessage &message)
{
    const QList<QVariant> args = message.arguments();
    if (args.size() < 3)
        return;
    deliver(args.at(0).toString(), args.at(1).toString(), args.at(2));
}

void PortalSettings::deliver(const QString &group, const QString &key, const QVariant &value)
{
    if (group == kAppearance && key == kColorScheme) {
        // Emitted even when empty, since having no preference is itself an answer that can replace
        // an earlier one.
        Q_EMIT colorSchemeChanged(parseColorScheme(value));
    } else if (group == kAppearance && key == kReducedMotion) {
        // The meaning flips here: a setting of 1 asks for less motion and emits false. An
        // unreadable value emits nothing, so listeners keep what they last heard.
        if (const auto reduce = parseReducedMotion(value))
            Q_EMIT animationsEnabledChanged(!*reduce);
    } else if (group == kGnomeInterface && key == kAnimations) {
        // Shares its signal with reduced-motion, so listeners hear both sources in the order they
        // arrive.
        if (const auto enabled = parseAnimationsEnabled(value))
            Q_EMIT animationsEnabledChanged(*enabled);
    }
}

} // namespace vesk::ui
