#pragma once

#include "addword/AddWordService.h"
#include "core/time/Clock.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <stop_token>

class QLabel;

namespace vesk::platform {
class Notifier;
}
namespace vesk::ui {
class Spinner;
}

namespace vesk::addword::ui {

// The floating capsule at the top centre of the primary screen: a spinner, a check mark or a
// warning triangle, and one line of text. It floats above every window, never takes the
// keyboard focus (an override-redirect window raised for each message), and its window title
// and accessible name are the message, so screen readers and window lists can read it.
class StatusPanel : public QWidget
{
    Q_OBJECT
public:
    explicit StatusPanel(bool translucent);

    void setStatus(StatusKind kind, const QString &text);
    StatusKind kind() const { return m_kind; }
    QString text() const { return m_text; }
    QString shownText() const; // after eliding

    // Centred 16 px below the top of the primary screen's available area; left where it was
    // when there is no screen.
    void place();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void applyTheme();

    bool m_translucent;
    StatusKind m_kind = StatusKind::Working;
    QString m_text;
    vesk::ui::Spinner *m_spinner;
    QLabel *m_icon;
    QLabel *m_label;
};

// The add-word service's status display. Working messages stay until the next message; done
// and warning messages go 2.8 s later (through the Clock), and every message cancels the
// pending hide of the one before. On Wayland, where a program can neither place a window nor
// keep it above others, each message is a desktop notice that replaces the previous one.
class ServiceHUD : public QObject, public StatusDisplay
{
    Q_OBJECT
public:
    enum class Presentation { Panel, Notice };
    static constexpr Millis kHideAfter = StatusDisplay::kShownFor;
    static constexpr auto kNoticeIdentifier = "addWordStatus";

    // Notices on Wayland, the panel elsewhere.
    static Presentation presentationForDesktop();

    ServiceHUD(Presentation presentation, platform::Notifier &notifier, QObject *parent = nullptr);
    ~ServiceHUD() override;

    void show(StatusKind kind, const QString &text) override;

    Presentation presentation() const { return m_presentation; }
    // The message on screen now, if any.
    std::optional<Status> current() const { return m_current; }
    bool hidePending() const { return m_hide.has_value(); }
    // The panel window: none before the first message, then always the same one.
    StatusPanel *panel() const { return m_panel; }

Q_SIGNALS:
    void shown(vesk::addword::StatusKind kind, const QString &text);
    void hidden();

private:
    QCoro::Task<> hideLater(std::stop_token stop);
    void hideNow();

    Presentation m_presentation;
    platform::Notifier &m_notifier;
    QPointer<StatusPanel> m_panel;
    std::optional<Status> m_current;
    std::optional<std::stop_source> m_hide;
};

} // namespace vesk::addword::ui
