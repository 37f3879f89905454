#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QMimeData;

// Reading the text the learner selected in another program, without touching it: no key
// presses are sent and neither the selection nor the clipboard is changed.
namespace vesk::platform {

class SelectionSource
{
public:
    enum class Kind {
        X11Primary, // the X11 PRIMARY selection, then the clipboard when it holds nothing
        Clipboard,  // the clipboard only (Wayland, where other programs' selections can't be read)
    };

    virtual ~SelectionSource() = default;
    virtual Kind kind() const = 0;
    // The selected text, or none when there is none, it is not text, it is marked as a
    // password manager's secret, or its owner did not answer in time. Never blocks the thread.
    virtual QCoro::Task<std::optional<QString>> read() = 0;

    // The X11 reader on an X11 session, else the clipboard reader.
    static std::unique_ptr<SelectionSource> create();
};

// Clipboard data a password manager put there for a moment (KDE's hint, which KeePassXC and
// others set): never read as the learner's selection.
inline constexpr auto kPasswordManagerHint = "x-kde-passwordManagerHint";
bool isSecret(const QMimeData *data);

// The clipboard through Qt.
class ClipboardSelection final : public SelectionSource
{
public:
    Kind kind() const override { return Kind::Clipboard; }
    QCoro::Task<std::optional<QString>> read() override;
};

// PRIMARY, then CLIPBOARD, asked with xcb ConvertSelection and answered through the native
// event filter, so an owner that never answers costs at most `limit` and never blocks the
// GUI thread (Qt's own clipboard read waits for it synchronously). Reads are taken one at a
// time: a second read waits for the first.
class X11Selection final : public SelectionSource
{
public:
    static constexpr std::chrono::milliseconds kDefaultLimit{1000};

    explicit X11Selection(std::chrono::milliseconds limit = kDefaultLimit);
    ~X11Selection() override;

    Kind kind() const override { return Kind::X11Primary; }
    QCoro::Task<std::optional<QString>> read() override;

    // Whether an X11 connection was found (false: every read gives no text).
    bool isAvailable() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace vesk::platform
