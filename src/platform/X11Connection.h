#pragma once

#include <xcb/xcb.h>

// The X11 connection Qt opened, for the layers that speak xcb themselves (the selection
// reader, the hot key, the compositor check). None outside an X11 session.
namespace vesk::platform::x11 {

xcb_connection_t *connection();
xcb_window_t rootWindow(xcb_connection_t *c);
// One round trip to the X server (never to another client).
xcb_atom_t atom(xcb_connection_t *c, const char *name);

} // namespace vesk::platform::x11
