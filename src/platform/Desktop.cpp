#include "platform/Desktop.h"

#include <QDBusConnection>
#include <QGuiApplication>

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

} // namespace vesk::platform
