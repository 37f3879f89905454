#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

// What a benchmark child puts on screen, read back from the X server, and the moment it got
// there, on the machine-wide monotonic clock, printed for the parent that started it:
// "<what> <nanoseconds>" (for instance "frame 123456789").
namespace vesk::bench {

inline qint64 monotonicNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// `what` happened at `nanos` (now, if not given).
inline void report(const char *what, qint64 nanos = monotonicNanos())
{
    std::printf("%s %lld\n", what, static_cast<long long>(nanos));
    std::fflush(stdout);
}

// The application's own connection to the X server: a request on it is answered only after
// every frame the application flushed before it has reached the server.
inline xcb_connection_t *xConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) {
        std::fprintf(stderr, "bench: needs an X display (the xcb platform)\n");
        std::exit(2);
    }
    return x11->connection();
}

// Waits until the X server has everything this application sent, frames included.
inline void syncWithServer()
{
    xcb_connection_t *c = xConnection();
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Whether the native window `window` is viewable on the X server (mapped, and its ancestors too):
// only then does what the application flushed to it reach the screen. A round trip, so it also
// waits for everything sent before it.
inline bool viewable(quintptr window)
{
    xcb_connection_t *c = xConnection();
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(window)), nullptr);
    const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return result;
}

// The pixels of `area` (device pixels) of the native window `window` as the X server holds
// them: what is on screen. Null when the server would not give them.
inline QImage grabFromServer(quintptr window, const QRect &area)
{
    xcb_connection_t *c = xConnection();
    xcb_get_image_cookie_t cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window), qint16(area.x()),
                                                  qint16(area.y()), quint16(area.width()), quint16(area.height()), ~0u);
    xcb_get_image_reply_t *reply = xcb_get_image_reply(c, cookie, nullptr);
    if (!reply)
        return {};
    QImage image;
    const int bytes = xcb_get_image_data_length(reply);
    // A 24- or 32-bit visual: four bytes a pixel, as QImage's RGB32 holds them.
    if ((reply->depth == 24 || reply->depth == 32) && bytes >= area.width() * area.height() * 4) {
        image = QImage(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32)
                    .copy();
    }
    free(reply);
    return image;
}

} // namespace vesk::bench
