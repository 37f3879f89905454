#include "platform/Desktop.h"

#include "platform/X11Connection.h"

#include <QDBusConnection>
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

} // namespace vesk::platform
