#pragma once

#include "ui/Theme.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QPainter;
class QTextEdit;

// The keyboard habits of a desktop program, shared by every screen: a focus ring on the control
// that has the keyboard focus, the first field of a form taking the focus, Enter submitting a
// form, and a click anywhere in a field's box reaching its editor.
namespace vesk::ui {

// ---- focus ring ----

// Paints an accent ring on the control that has the focus when the focus came from the keyboard
// (Tab, Backtab, a shortcut, or a programmatic move while the learner is using the keyboard),
// and on the control that has it as soon as a key is pressed, however the focus arrived; a mouse
// click leaves no ring. Every button takes part, and any widget marked with
// setFocusRing(widget, true). Installed once per application; kit controls install it themselves.
// Scroll areas, containers with no ring of their own, take no focus unless marked.
class FocusRing : public QObject
{
    Q_OBJECT
public:
    static FocusRing &instance();
    // Idempotent; called by the kit's controls when they are made.
    static void ensureInstalled();

    // The widget that currently shows the ring (null when none does).
    QWidget *ringed() const { return m_target; }
    // Whether `widget` has the focus and got it from the keyboard (views that paint their items
    // ring the current item while this holds).
    bool hasKeyboardFocus(const QWidget *widget) const { return widget && m_keyboardFocus == widget && widget->hasFocus(); }
    // Whether `widget` takes part (buttons unless opted out, and widgets opted in).
    static bool takesPart(const QWidget *widget);
    // Whether the learner's last press was a key rather than a mouse button.
    bool keyboardInUse() const { return m_keyboardLast; }

    static constexpr qreal width = 2.0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FocusRing() = default;
    // The control that has the focus now shows it (a key was pressed).
    void ringFocus();
    void attach(QWidget *target);
    void detach();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_keyboardFocus;
    QPointer<QWidget> m_layer;
    bool m_keyboardLast = false;
};

// Paints the ring inside `rect` (the ring's outer edge) for a shape given by `path` of that rect;
// `gap` sets it off from an accent fill with a band of the background colour.
void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius, bool gap = false);
// The ring in `color` alone, without the gap.
void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color);

// Opts a focusable widget that is not a button in (or a button out) of the focus ring.
void setFocusRing(QWidget *widget, bool shown);
// The ring's shape: a capsule (ends fully rounded), a circle, or a rounded rectangle of `radius`.
enum class FocusShape { Capsule, Circle, Rounded };
void setFocusShape(QWidget *widget, FocusShape shape, qreal radius = 10);
// The ring is set off from the control's fill by a gap in the background colour, so it shows on
// a control filled with the accent too; a control may opt out.
void setFocusRingGap(QWidget *widget, bool gap);
// A control that sits on the accent (a white button on an accent card) would hide an accent
// ring: its ring is drawn in `color` instead, a token that stands out on the control's own fill
// and on the accent alike, without the gap.
void setFocusRingColor(QWidget *widget, ColorToken color);

// ---- forms ----

// The first text field inside `root`, in focus order (visible, enabled and editable); null when
// it has none.
QWidget *firstField(QWidget *root);
// Gives the focus to the first field of `root` once it is on screen (at once when it already is).
// Answers false when `root` has no field.
bool focusFirstField(QWidget *root);
// Marks a page whose first field takes the focus whenever it becomes the visible page of a
// navigation stack (sheets do this for every page they show).
void setFocusesFirstField(QWidget *page, bool focuses = true);
bool focusesFirstField(const QWidget *page);

// Enter (Return or the keypad's Enter) in any one-line field of `form` clicks `submit` when it is
// enabled and shown; in a multi-line field Ctrl+Enter does. Does nothing while `submit` is
// disabled.
void submitOnEnter(QWidget *form, QAbstractButton *submit);

// Enter on the choice `option` picks it and then presses `next` when that is enabled and shown,
// as a click on it would: a step of one answer goes on with one key. Space and a click still only
// pick the option.
void enterPicksAndContinues(QAbstractButton *option, QAbstractButton *next);
// Enter on `option`, one of several the learner ticks (Space and a click tick or untick it),
// leaves it as it is and presses `next` when that is enabled and shown.
void enterContinues(QAbstractButton *option, QAbstractButton *next);

// The composer of a chat: Enter in `field` calls `send`, Shift+Enter starts a new line.
void sendOnEnter(QTextEdit *field, std::function<void()> send);

// In the multi-line `editor` (a QTextEdit or QPlainTextEdit) Tab and Shift+Tab move the focus on
// instead of typing a tab, and so do Ctrl+Tab and Ctrl+Shift+Tab: a note or a page's text is
// never a trap for the keyboard.
void tabLeavesEditor(QWidget *editor);

// A click anywhere in `box` (its padding, its title) puts the focus in `editor`.
void focusOnClick(QWidget *box, QWidget *editor);

} // namespace vesk::ui
