#pragma once

#include <QObject>

#include <memory>

// The desktop-wide Ctrl+Alt+Z. Where the desktop lets a program grab a key (X11) it is grabbed
// on the root window; elsewhere (Wayland) there is none, and the desktop's own shortcut
// settings can run `vesk --add-selection` instead.
namespace vesk::platform {

class HotkeyBackend : public QObject
{
    Q_OBJECT
public:
    enum class Kind { X11, None };

    using QObject::QObject;
    ~HotkeyBackend() override = default;

    virtual Kind kind() const = 0;
    // Grabs Ctrl+Alt+Z. True while the grab holds; a second call grabs nothing further. False
    // where there is no grab, or another program holds the key.
    virtual bool registerHotkey() = 0;
    virtual bool isRegistered() const = 0;

    // The X11 grab on an X11 session, else none.
    static std::unique_ptr<HotkeyBackend> create();

Q_SIGNALS:
    // Once per press: a key held down does not repeat it.
    void pressed();
};

class NoHotkey final : public HotkeyBackend
{
    Q_OBJECT
public:
    using HotkeyBackend::HotkeyBackend;
    Kind kind() const override { return Kind::None; }
    bool registerHotkey() override { return false; }
    bool isRegistered() const override { return false; }
};

// An xcb passive grab of Ctrl+Alt+Z on the root window, together with its CapsLock and
// NumLock variants, so the lock keys don't stop it. The key code comes from the key symbol
// "z" of the current keyboard map.
class X11Hotkey final : public HotkeyBackend
{
    Q_OBJECT
public:
    explicit X11Hotkey(QObject *parent = nullptr);
    ~X11Hotkey() override;

    Kind kind() const override { return Kind::X11; }
    bool registerHotkey() override;
    bool isRegistered() const override;
    bool isAvailable() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace vesk::platform
