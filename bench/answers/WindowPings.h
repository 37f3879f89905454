#pragma once

// What a window manager sees of a window: whether it answers. A thread of its own, on a
// connection of its own to the X server, sends the window a _NET_WM_PING every few milliseconds
// as a window manager does when it checks on a window, and times each answer. Qt answers from
// the GUI thread's event loop, so the time counts all that stands between: the X event queue,
// a busy GUI thread, events waiting their turn. A window manager marks a window as not
// responding when the answer is late; the longest answer is the freeze it sees.
//
// Needs the xcb platform (an X display; Xvfb will do); the window must be shown.
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QtGlobal>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace vesk::bench {

class WindowPings
{
public:
    using Clock = std::chrono::steady_clock;

    // A time the window did not answer: from the first ping it left waiting until its answer.
    struct Stall
    {
        double startMs; // from the probe's start
        double lengthMs;
    };

    struct Result
    {
        int pings = 0;
        int unanswered = 0;        // still waiting at stop()
        double longestMs = 0;      // the longest wait for one answer
        std::vector<Stall> stalls; // over `stallMs`, in order
        double stalledMs() const
        {
            double sum = 0;
            for (const Stall &s : stalls)
                sum += s.lengthMs;
            return sum;
        }
    };

    // Pings `window` every `interval`; a wait longer than `stallMs` counts as a stall.
    explicit WindowPings(quint32 window, std::chrono::milliseconds interval = std::chrono::milliseconds(10),
                         double stallMs = 50)
        : m_window(window), m_interval(interval), m_stallMs(stallMs)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "bench: the window pings need an X display\n");
            std::exit(2);
        }
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Qt sends the answer to the root window, for whoever listens for its structure's changes
        // (or redirects its children's: the window manager).
        const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_start = Clock::now();
        m_thread = std::thread([this] { run(); });
    }
    WindowPings(const WindowPings &) = delete;
    WindowPings &operator=(const WindowPings &) = delete;
    ~WindowPings()
    {
        stop();
        xcb_disconnect(m_connection);
    }

    // Stops pinging and turns the event loop (on the GUI thread) until the answers still due
    // are in, a second at most.
    Result stop()
    {
        if (m_thread.joinable()) {
            m_stopping = true;
            while (!m_finished)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_thread.join();
        }
        return m_result;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, quint16(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    }

    double sinceStart(Clock::time_point t) const
    {
        return std::chrono::duration<double, std::milli>(t - m_start).count();
    }

    void send(quint32 serial)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = m_protocols;
        event.data.data32[0] = m_ping;
        event.data.data32[1] = serial; // the timestamp, which the answer carries back
        event.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

    void answered(quint32 serial, Clock::time_point at)
    {
        const auto sent = m_waiting.find(serial);
        if (sent == m_waiting.end())
            return;
        const double waited = std::chrono::duration<double, std::milli>(at - sent->second).count();
        m_result.longestMs = std::max(m_result.longestMs, waited);
        if (waited > m_stallMs) {
            // Pings sent during one stall all wait for its end: one stall, from the first.
            const double startMs = sinceStart(sent->second);
            const double endMs = sinceStart(at);
            if (!m_result.stalls.empty() && m_result.stalls.back().startMs + m_result.stalls.back().lengthMs >= startMs)
                m_result.stalls.back().lengthMs = std::max(m_result.stalls.back().lengthMs, endMs - m_result.stalls.back().startMs);
            else
                m_result.stalls.push_back({startMs, waited});
        }
        m_waiting.erase(m_waiting.begin(), std::next(sent));
    }

    void run()
    {
        quint32 serial = 0;
        Clock::time_point next = Clock::now();
        Clock::time_point deadline = Clock::time_point::max();
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (m_stopping && deadline == Clock::time_point::max())
                deadline = now + std::chrono::seconds(1);
            if (now >= deadline || (m_stopping && m_waiting.empty()))
                break;
            if (!m_stopping && now >= next) {
                m_waiting.emplace(++serial, now);
                ++m_result.pings;
                send(serial);
                next = now + m_interval;
            }
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                    if (message->type == m_protocols && message->data.data32[0] == m_ping
                        && message->data.data32[2] == m_window)
                        answered(message->data.data32[1], Clock::now());
                }
                free(event);
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                (m_stopping ? deadline : next) - Clock::now());
            poll(&fd, 1, int(std::clamp<qint64>(wait.count(), 0, 1000)));
        }
        m_result.unanswered = int(m_waiting.size());
        m_finished = true;
    }

    xcb_connection_t *m_connection = nullptr;
    quint32 m_window;
    std::chrono::milliseconds m_interval;
    double m_stallMs;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    Clock::time_point m_start;
    std::map<quint32, Clock::time_point> m_waiting;
    Result m_result;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// Prints one line: the longest answer, the stalls and their sum; with VESK_BENCH_STALLS set,
// every stall.
inline void printPings(const char *what, const WindowPings::Result &r)
{
    std::printf("%s: longest window answer %.0f ms, %zu stalls over 50 ms (%.0f ms in all), %d pings%s\n", what,
                r.longestMs, r.stalls.size(), r.stalledMs(), r.pings, r.unanswered ? ", some never answered" : "");
    if (qEnvironmentVariableIsSet("VESK_BENCH_STALLS"))
        for (const WindowPings::Stall &s : r.stalls)
            std::printf("  window stall %.0f ms at %.0f ms\n", s.lengthMs, s.startMs);
    std::fflush(stdout);
}

} // namespace vesk::bench
