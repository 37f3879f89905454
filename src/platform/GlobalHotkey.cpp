/*
 * Holds Ctrl+Alt+Z as a system-wide shortcut on X11 and emits pressed for each new press.
 * Registering looks up the keycode of Z, grabs it on the root window once per lock key state, and
 * installs a native event filter only when all the grabs succeeded. The filter tells fresh presses
 * from auto-repeat, and the destructor takes back both filter and grabs. Where X11 can't be used,
 * create returns NoHotkey instead.
 */
#include "platform/GlobalHotkey.h"

#include "platform/Desktop.h"
#include "platform/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <vector>

namespace vesk::platform {

Q_LOGGING_CATEGORY(lcHotkey, "vesk.hotkey", QtInfoMsg)

std::unique_ptr<HotkeyBackend> HotkeyBackend::create()
{
    if (isX11()) {
        auto x11 = std::make_unique<X11Hotkey>();
        if (x11->isAvailable())
            return x11;
    }
    return std::make_unique<NoHotkey>();
}

namespace {

constexpr uint32_t kKeysymZ = 0x007a;     // "z"
constexpr uint32_t kKeysymNumLock = 0xff7f;
constexpr uint8_t kBadAccess = 10;
// The modifiers that tell one shortcut from another; the lock keys and the keyboard group
// are left out.
constexpr uint16_t kShortcutModifiers =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

// The modifier bit NumLock sits on in the current map (Mod2 almost everywhere).
uint16_t numLockMask(xcb_connection_t *c, xcb_key_symbols_t *symbols)
{
    // Mod2 stays the answer when NumLock or the modifier map can't be found.
    uint16_t mask = XCB_MOD_MASK_2;
    xcb_keycode_t *numLock = xcb_key_symbols_get_keycode(symbols, kKeysymNumLock);
    xcb_get_modifier_mapping_reply_t *map =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (numLock && map) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(map);
        const int perModifier = map->keycodes_per_modifier;
        // The map is eight rows of perModifier keycodes, Shift first: a match in row 4 gives 1 <<
        // 4 = 0x10, which is Mod2. A zero code is an unused slot.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                for (const xcb_keycode_t *k = numLock; code && *k != XCB_NO_SYMBOL; ++k) {
                    if (*k == code)
                        mask = uint16_t(1u << modifier);
                }
            }
        }
    }
    std::free(numLock);
    std::free(map);
    return mask;
}

} // namespace

struct X11Hotkey::State : QAbstractNativeEventFilter
{
    X11Hotkey *owner = nullptr;
    xcb_connection_t *c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_keycode_t keycode = 0;
    std::vector<uint16_t> grabbed; // the modifier sets that hold a grab
    // True from a press until its release; another press in between is a repeat.
    bool held = false;
    xcb_timestamp_t lastRelease = 0;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (grabbed.empty() || eventType != "xcb_generic_event_t")
            return false;
        auto *event = static_cast<xcb_generic_event_t *>(message);
        // The top bit only marks events made with SendEvent, so it is masked off before the type
        // is compared.
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
        if (key->detail != keycode || key->event != root)
            return false;
        if (type == XCB_KEY_RELEASE) {
            held = false;
            lastRelease = key->time;
            return true;
        }
        // A held key repeats as press after press (detectable auto-repeat), or as release and
        // press pairs that share one time stamp: neither is a new press.
        const bool repeat = held || (lastRelease != 0 && key->time == lastRelease);
        // After a release stamped 5000, a press stamped 5000 is a repeat and one stamped 5080 is
        // new. This is set before the modifiers are checked, so a press with Shift added also
        // counts as holding the key.
        held = true;
        // Returning true keeps the event from Qt even though nothing is emitted.
        if (repeat || (key->state & kShortcutModifiers) != kCtrlAlt)
            return true;
        Q_EMIT owner->pressed();
        return true;
    }

    void ungrab()
    {
        for (const uint16_t modifiers : grabbed)
            xcb_ungrab_key(c, keycode, root, modifiers);
        grabbed.clear();
        // xcb buffers requests; without the flush the key could stay grabbed for a while.
        xcb_flush(c);
    }
};

X11Hotkey::X11Hotkey(QObject *parent)
    : HotkeyBackend(parent)
    , d(std::make_unique<State>())
{
    d->owner = this;
    d->c = x11::connection();
    if (d->c)
        d->root = x11::rootWindow(d->c);
}

X11Hotkey::~X11Hotkey()
{
    // Held grabs mean the filter is installed too, since a failed registration leaves neither. The
    // application object may already be gone by now.
    if (!d->grabbed.empty()) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(d.get());
        d->ungrab();
    }
}

bool X11Hotkey::isAvailable() const
{
    return d->c != nullptr && d->root != XCB_WINDOW_NONE;
}

bool X11Hotkey::isRegistered() const
{
    return !d->grabbed.empty();
}

bool X11Hotkey::registerHotkey()
{
    if (isRegistered())
        return true;
    if (!isAvailable())
        return false;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(d->c);
    if (!symbols)
        return false;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, kKeysymZ);
    d->keycode = codes ? codes[0] : 0;
    std::free(codes);
    const uint16_t numLock = numLockMask(d->c, symbols);
    xcb_key_symbols_free(symbols);
    if (d->keycode == 0 || d->keycode == XCB_NO_SYMBOL) {
        qCInfo(lcHotkey) << "Ctrl+Alt+Z not registered: the keyboard map has no Z";
        return false;
    }

    // An X grab matches the modifier state exactly, so Ctrl+Alt alone would miss presses made with
    // CapsLock or NumLock on. With NumLock on Mod2 the four sets are 0x0c, 0x0e, 0x1c and 0x1e.
    const uint16_t variants[] = {0, XCB_MOD_MASK_LOCK, numLock, uint16_t(XCB_MOD_MASK_LOCK | numLock)};
    std::vector<std::pair<uint16_t, xcb_void_cookie_t>> cookies;
    for (const uint16_t variant : variants) {
        const uint16_t modifiers = kCtrlAlt | variant;
        // The 0 (owner_events) has the key reported against the root window, which the filter's
        // test of key->event relies on.
        cookies.emplace_back(modifiers, xcb_grab_key_checked(d->c, 0, d->root, modifiers, d->keycode,
                                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool taken = false;
    int errorCode = 0;
    // The requests are all sent before the first answer is awaited, which saves round trips. The
    // loop goes on after a failure so that grabbed lists exactly the grabs that ungrab must give
    // back.
    for (const auto &[modifiers, cookie] : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(d->c, cookie)) {
            taken = true;
            errorCode = error->error_code;
            std::free(error);
        } else {
            d->grabbed.push_back(modifiers);
        }
    }
    if (taken) {
        // Half a shortcut is worse than none: let the other program keep it whole.
        d->ungrab();
        if (errorCode == kBadAccess)
            qCInfo(lcHotkey) << "Ctrl+Alt+Z not registered: another program holds it";
        else
            qCInfo(lcHotkey) << "Ctrl+Alt+Z not registered: X error" << errorCode;
        return false;
    }
    QCoreApplication::instance()->installNativeEventFilter(d.get());
    qCInfo(lcHotkey) << "Ctrl+Alt+Z registered";
    return true;
}

} // namespace vesk::platform
