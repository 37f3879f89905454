#pragma once

#include <xcb/xcb.h>

// The X11 connection Qt opened, for the layers that speak xcb themselves (the selection
// reader, the hot key, the compositor check). None outside an X11 session.
namespace vesk::platform::x11 {

xcb_connection_t *connection();
xcb_window_t rootWindow(xcb_connection_t *c);
// One round trip to the X server (never to another client).
xcb_atom_t atom(xcb_connection_t *c, const char *name);

// Made before the application object and dropped once it is made: while it lives, Qt's X11
// plugin is asked to put frames on screen through the X connection rather than through shared
// memory, unless QT_XCB_NO_MITSHM is set already or VESK_X11_SHM=1 keeps shared memory. A frame
// put through shared memory must be read by the server before the next may be drawn into the
// same place, so every frame of a small animation (the fox, a spinner, the caret) waits for a
// round trip and wakes the program three times; through the connection it wakes it once, and a
// whole window's frame costs about a millisecond more. The variable is taken away again on
// destruction, so programs started later (a browser, a helper) inherit nothing of it.
class ConnectionPainting
{
public:
    ConnectionPainting();
    ~ConnectionPainting();
    ConnectionPainting(const ConnectionPainting &) = delete;
    ConnectionPainting &operator=(const ConnectionPainting &) = delete;

private:
    bool m_set = false;
};

} // namespace vesk::platform::x11
