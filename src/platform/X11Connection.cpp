/*
 * Borrows the xcb connection Qt already holds and runs two small lookups on it; connection() can
 * return null, and the other two hand their argument straight to xcb, so callers check it first.
 */
#include "platform/X11Connection.h"

#include "platform/Desktop.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace vesk::platform::x11 {

xcb_connection_t *connection()
{
    if (!qGuiApp || !isX11())
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem > 0 ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    // The 0 (only_if_exists off) makes the server create an unknown name.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb allocates the reply with malloc and leaves it to the caller.
    std::free(reply);
    return result;
}

} // namespace vesk::platform::x11
