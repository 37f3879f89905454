#pragma once

#include <QList>

class QKeyEvent;
class QWidget;

// The keyboard and the layers of a window. A layer lies over a screen: every presented sheet, and
// any overlay marked here (the pause screen over a session). While a layer is shown it holds the
// keyboard: Tab and Shift+Tab go round its own controls only, a widget it covers that is given
// the focus hands it on to the layer, and the keys and shortcuts meant for what it covers go
// nowhere (Escape goes on to the layer, which closes it).
namespace vesk::ui {

// Marks `layer` as a layer over what lies below it among its siblings (and their ancestors').
// A layer that takes no focus of its own takes it on a click, so that it can hold the keyboard
// when none of its controls has it.
void markFocusLayer(QWidget *layer);
// A layer on its way out (a page popped off its stack) holds the keyboard no longer, so that
// what lies beneath can take the focus before the layer is hidden.
void unmarkFocusLayer(QWidget *layer);
bool isFocusLayer(const QWidget *widget);

// The shown layers that lie over `widget` (above it or above one of its ancestors), nearest first.
QList<QWidget *> layersOver(const QWidget *widget);
// The shown layer of `window` that nothing covers: the one that holds the keyboard. Null when
// no layer is shown there.
QWidget *topLayer(const QWidget *window);

// The controls Tab reaches inside `layer`, in focus order.
QList<QWidget *> layerStops(QWidget *layer);
// Moves the focus on to the next (or previous) control of `layer`, round from its last control to
// its first, and scrolls the control into sight. False when the layer has no control.
bool focusNextInLayer(QWidget *layer, bool next);
// Gives the focus to `layer`'s control that last had it, else its first control, else the layer.
void focusLayer(QWidget *layer);

// The scroll keys (the arrows up and down, Page Up/Down, Home/End, Space and Shift+Space) that
// no control took, applied to the scroll area of `scope` that holds the focus, else its largest
// shown one: the text of a sheet is read from the keyboard. False when nothing there scrolls.
bool scrollByKey(QWidget *scope, const QKeyEvent *event);

} // namespace vesk::ui
