#pragma once

#include "ui/Keyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

// Walks a screen with the Tab key the way a learner would, for the keyboard tests of every area.
namespace vesk::testing {

// Every control inside `root` that Tab should reach: shown, enabled and taking tab focus.
inline QList<QWidget *> tabStops(QWidget *root)
{
    QList<QWidget *> stops;
    const auto children = root->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            stops << w;
    }
    return stops;
}

// The first control of `root` in tab order.
inline QWidget *firstTabStop(QWidget *root)
{
    const QList<QWidget *> stops = tabStops(root);
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        if (stops.contains(w))
            return w;
    }
    return nullptr;
}

// Presses Tab from `first` (which gets the focus as if tabbed to) until the focus leaves `root`
// or comes back; answers the widgets it visited, in order.
inline QList<QWidget *> tabThrough(QWidget *root, QWidget *first, int limit = 60)
{
    QList<QWidget *> visited;
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < limit; ++i) {
        QWidget *focus = root->window()->focusWidget();
        if (!focus || focus == root || !root->isAncestorOf(focus) || visited.contains(focus))
            break;
        visited << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    return visited;
}

inline bool isTextField(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
           || qobject_cast<const QPlainTextEdit *>(w);
}

// Whether the focused `widget` shows that it has the focus, without touching it: the kit's ring
// on it, a text field's caret, or a view of painted items ringing its current item.
inline bool showsFocus(QWidget *widget)
{
    const vesk::ui::FocusRing &ring = vesk::ui::FocusRing::instance();
    return ring.ringed() == widget || isTextField(widget)
           || (qobject_cast<QAbstractItemView *>(widget) && ring.hasKeyboardFocus(widget));
}

// Whether `control`, given the focus from the keyboard, paints a ring it does not paint without
// the focus. Leaves the focus on it.
inline bool paintsFocusRing(QWidget *control)
{
    control->clearFocus();
    QCoreApplication::processEvents();
    const QImage plain = control->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const QImage ringed = control->grab().toImage();
    // A view of painted items rings its current item instead of itself.
    const bool marked = qobject_cast<QAbstractItemView *>(control) ? vesk::ui::FocusRing::instance().hasKeyboardFocus(control)
                                                                   : vesk::ui::FocusRing::instance().ringed() == control;
    return marked && plain != ringed;
}

} // namespace vesk::testing
