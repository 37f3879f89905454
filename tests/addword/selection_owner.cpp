// Another program on the test's X display: it owns PRIMARY and CLIPBOARD, can hold PRIMARY
// without ever answering, can grab Ctrl+Alt+Z itself, and shows a window that holds the
// keyboard focus; it also takes screenshots. Commands come one per line on stdin; each is answered with one line.
#include "platform/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QSocketNotifier>

#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace vesk::platform;

namespace {

// Swallows every request for the selection the silent window holds.
struct Silence : QAbstractNativeEventFilter
{
    // Stays XCB_WINDOW_NONE until the first "silent" command makes the window; after that it keeps
    // the same id for the rest of the run.
    xcb_window_t window = XCB_WINDOW_NONE;
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        // The cast alone reads nothing: response_type is looked at only after the type string says
        // this is an xcb event.
        auto *e = static_cast<xcb_generic_event_t *>(message);
        // The top bit of response_type marks an event sent by another client, so it is masked off
        // before the comparison. Returning true keeps Qt from handling the request, so the asker
        // gets no answer and has to run into its own time limit. Requests for selections held by
        // Qt's own window have another owner and are answered as usual.
        if (type == "xcb_generic_event_t" && (e->response_type & 0x7f) == XCB_SELECTION_REQUEST)
            return reinterpret_cast<xcb_selection_request_event_t *>(e)->owner == window;
        return false;
    }
};

// Stdout to a pipe is buffered in blocks, so without the flush the reader could wait for a line
// that is still held here.
void reply(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

// One event loop serves both stdin and the X events. That is needed because an X selection lives
// with its owner: the text set by a command is handed out only while this program runs and gets
// back to the loop to answer requests.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    xcb_connection_t *c = x11::connection();
    // The reason goes out as the first line, where "ready" would stand, so the reader isn't left
    // waiting.
    if (!c) {
        reply("no X11");
        return 1;
    }
    const xcb_window_t root = x11::rootWindow(c);
    Silence silence;
    app.installNativeEventFilter(&silence);
    QLineEdit window;
    window.setWindowTitle(QStringLiteral("other program"));
    xcb_keycode_t z = 0;
    {
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, 0x7a);
        // The keycode of a key depends on the keyboard layout, so it is looked up from the keysym.
        // The list belongs to the caller and is released with free().
        z = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
    }
    const uint16_t ctrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // A read can end in the middle of a command or bring several. After "primary a\nfoc" the first
    // command runs and "foc" stays here until its rest arrives.
    QByteArray buffer;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // Zero means that the other end closed stdin, so the program ends together with the test
        // that drives it.
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        buffer.append(chunk, n);
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(buffer.left(end));
            buffer.remove(0, end + 1);
            const QString command = line.section(QLatin1Char(' '), 0, 0);
            // Everything after the first space, inner spaces included: "primary take off" gives
            // the command "primary" and the text "take off".
            const QString text = line.section(QLatin1Char(' '), 1);
            QClipboard *clipboard = QGuiApplication::clipboard();
            if (command == QLatin1String("primary")) {
                clipboard->setText(text, QClipboard::Selection);
            } else if (command == QLatin1String("clipboard")) {
                clipboard->setText(text, QClipboard::Clipboard);
            } else if (command == QLatin1String("secret")) {
                // The clipboard takes ownership of the data. The extra format is the hint by which
                // password managers mark a copied password, so readers can tell this text from an
                // ordinary copy.
                auto *data = new QMimeData;
                data->setText(text);
                data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
                clipboard->setMimeData(data, QClipboard::Clipboard);
            } else if (command == QLatin1String("clear")) {
                clipboard->clear(QClipboard::Selection);
                clipboard->clear(QClipboard::Clipboard);
                // Asked of the server directly, so that both selections end up with no owner, even
                // when the silent window held PRIMARY.
                xcb_set_selection_owner(c, XCB_WINDOW_NONE, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
                xcb_set_selection_owner(c, XCB_WINDOW_NONE, x11::atom(c, "CLIPBOARD"), XCB_CURRENT_TIME);
            } else if (command == QLatin1String("silent")) {
                if (silence.window == XCB_WINDOW_NONE) {
                    // Made once and never shown; it exists only to own the selection.
                    silence.window = xcb_generate_id(c);
                    xcb_create_window(c, XCB_COPY_FROM_PARENT, silence.window, root, -1, -1, 1, 1, 0,
                                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
                }
                xcb_set_selection_owner(c, silence.window, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
            } else if (command == QLatin1String("grab") || command == QLatin1String("ungrab")) {
                // A key grab matches the modifiers exactly. Each combination of Caps Lock and
                // Mod2, usually Num Lock, needs its own grab, or the shortcut would be free while
                // a lock is on.
                const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
                for (const uint16_t lock : locks) {
                    if (command == QLatin1String("grab"))
                        xcb_grab_key(c, 0, root, ctrlAlt | lock, z, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                    else
                        xcb_ungrab_key(c, z, root, ctrlAlt | lock);
                }
            } else if (command == QLatin1String("window")) {
                window.setGeometry(200, 300, 400, 40);
                window.show();
                window.raise();
                window.activateWindow();
                window.setFocus();
            } else if (command == QLatin1String("focus?")) {
                xcb_get_input_focus_reply_t *r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
                reply("focus " + QByteArray::number(r ? r->focus : 0));
                std::free(r);
                // Queries have sent their own line by now; going on to the end of the loop would
                // add an "ok" and put every later answer one line off.
                continue;
            } else if (command == QLatin1String("window?")) {
                reply("window " + QByteArray::number(quint64(window.winId())));
                continue;
            } else if (command == QLatin1String("clipboard?")) {
                reply("clipboard " + clipboard->text(QClipboard::Clipboard).toUtf8());
                continue;
            } else if (command == QLatin1String("shot")) {
                // The whole screen as the learner sees it, for a look by eye.
                // "shot FILE [X Y W H]": the whole screen, or that part of it.
                const QStringList a = text.split(QLatin1Char(' '));
                // Missing numbers fall back to 0, 0, -1, -1, and a size of -1 reaches to the
                // screen's edge. The arguments are split at spaces, so FILE can't contain one.
                const int x = a.value(1, "0").toInt(), y = a.value(2, "0").toInt();
                const int w = a.value(3, "-1").toInt(), h = a.value(4, "-1").toInt();
                const bool saved = QGuiApplication::primaryScreen()->grabWindow(0, x, y, w, h).save(a.value(0));
                reply(saved ? "ok" : "failed");
                continue;
            } else if (command == QLatin1String("primary?")) {
                reply("primary " + clipboard->text(QClipboard::Selection).toUtf8());
                continue;
            }
            xcb_flush(c);
            {
                // A round trip, so the server has taken every request before "ok".
                std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            }
            reply("ok");
        }
    });
    // Sent once the input is connected, so a driver that waits for this line knows commands will
    // be served.
    reply("ready");
    return app.exec();
}
