#include "platform/Desktop.h"

#include "platform/X11Connection.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdlib>

namespace vesk::platform {

bool isX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool isWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool hasSessionBus()
{
    return QDBusConnection::sessionBus().isConnected();
}

bool hasCompositor()
{
    xcb_connection_t *c = x11::connection();
    if (!c)
        return true;
    const xcb_atom_t manager = x11::atom(c, "_NET_WM_CM_S0");
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
    const bool running = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return running;
}

namespace {

// The platforms Qt tries, in order, as it chooses them before it loads one.
QStringList platformsToTry(const QString &platformArgument)
{
    QString names = platformArgument;
    if (names.isEmpty())
        names = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (names.isEmpty())
        names = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ? QStringLiteral("wayland;xcb")
                                                                                    : QStringLiteral("xcb");
    QStringList platforms;
    for (const QString &entry : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platforms.append(entry.section(QLatin1Char(':'), 0, 0).trimmed()); // "offscreen:size=…"
    return platforms;
}

bool hasXServer(const QString &displayArgument, QString *problem)
{
    const QByteArray name = displayArgument.isEmpty() ? qgetenv("DISPLAY") : displayArgument.toLocal8Bit();
    if (name.isEmpty()) {
        *problem = QStringLiteral("DISPLAY is not set");
        return false;
    }
    // One connection, closed at once: Qt opens its own.
    xcb_connection_t *c = xcb_connect(name.constData(), nullptr);
    const bool connected = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    if (!connected)
        *problem = QStringLiteral("the X display \"%1\" does not answer").arg(QString::fromLocal8Bit(name));
    return connected;
}

bool hasWaylandCompositor(QString *problem)
{
    QString socket = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    if (!socket.startsWith(QLatin1Char('/')))
        socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + socket;
    if (QFileInfo::exists(socket))
        return true;
    *problem = QStringLiteral("no Wayland compositor at %1").arg(socket);
    return false;
}

} // namespace

bool hasDisplay(const QString &platformArgument, const QString &displayArgument, QString *problem)
{
    const QStringList platforms = platformsToTry(platformArgument);
    if (platforms.isEmpty())
        return true; // nothing named: Qt says what it makes of that
    QStringList missing;
    for (const QString &platform : platforms) {
        QString why;
        if (platform == QLatin1String("xcb") ? hasXServer(displayArgument, &why)
            : platform.startsWith(QLatin1String("wayland")) ? hasWaylandCompositor(&why)
                                                            : true)
            return true;
        missing.append(why);
    }
    *problem = missing.join(QStringLiteral("; "));
    return false;
}

} // namespace vesk::platform
