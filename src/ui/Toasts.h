#pragma once

#include "core/i18n/Phrase.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QVariantAnimation;

// Short messages that float at the top of the main window after a single user action: three
// seconds, and longer for a longer text, so that it can be read. One ToastCenter per process;
// one ToastOverlay on the window's root content.
namespace vesk::ui {

struct ToastMessage
{
    QUuid id;
    QString text;
    bool isError = false;
    bool operator==(const ToastMessage &) const = default;
};

class ToastCenter : public QObject
{
    Q_OBJECT
public:
    explicit ToastCenter(QObject *parent = nullptr);
    static constexpr int visibleMs = 3000; // the time of a short text
    static constexpr int maxVisibleMs = 12000;
    // How long `text` stays: 3 s for a short one, 1 s plus 55 ms a character for a longer one
    // (a thirty-word notice stays about ten seconds), never over 12 s.
    static int visibleMsFor(const QString &text);

    const std::optional<ToastMessage> &current() const { return m_current; }
    // Shows `text` (plain text) at once, replacing any toast on screen, and removes it
    // visibleMsFor(text) later unless a newer toast has replaced it by then.
    void show(const Phrase &text, bool isError);
    // The interface language changed: the toast on screen says its text again, in the new
    // language (a text from the back end or the learner stays as it came), for the rest of its time.
    void sayAgain();
    // An overlay tells that `shown` has reached the screen. The first time, its time is counted
    // again from now: a toast posted while the window was still opening stays its full time.
    void markOnScreen(const ToastMessage &shown);
    // Removes `shown` (said in any language) if it is still the current toast; a newer toast is
    // left alone.
    void dismiss(const ToastMessage &shown);

Q_SIGNALS:
    void currentChanged(const std::optional<vesk::ui::ToastMessage> &current);

private:
    void setCurrent(const std::optional<ToastMessage> &message);
    QCoro::Task<> removeWhenDue(ToastMessage shown);
    bool isCurrent(const ToastMessage &shown) const { return m_current && m_current->id == shown.id; }
    std::optional<ToastMessage> m_current;
    Phrase m_phrase; // what the current toast says
    std::chrono::milliseconds m_due{0}; // when the current toast goes, on the program's clock
    bool m_onScreen = false;            // whether the current toast has reached the screen
};

// Draws the current toast of a ToastCenter as a translucent capsule at the top centre of the
// widget it is put on (it follows that widget's size and stays above its other children).
class ToastOverlay : public QWidget
{
    Q_OBJECT
public:
    ToastOverlay(ToastCenter *center, QWidget *host);
    // The toast's text as shown (empty while none is shown) and whether the capsule is up.
    QString shownText() const;
    bool isShowingError() const { return m_isError; }
    bool isToastVisible() const { return m_visible; }
    QRect capsuleRect() const { return m_capsule; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;

private:
    void onCurrentChanged(const std::optional<ToastMessage> &message);
    void relayout();
    void animateTo(double target);

    ToastCenter *m_center;
    QLabel *m_text;
    QVariantAnimation *m_animation;
    double m_presence = 0.0; // 0 hidden above the top edge, 1 fully shown
    bool m_visible = false;
    bool m_isError = false;
    QRect m_capsule;
};

} // namespace vesk::ui
