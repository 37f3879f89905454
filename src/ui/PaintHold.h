#pragma once

#include <QWidget>

#include <chrono>
#include <functional>

namespace vesk::ui {

// Keeps `window` from painting until the returned call is made or `bound` has passed, whichever
// comes first: the screen keeps its last frame meanwhile, so a page that is a moment from
// complete shows complete in its first frame. Holds add up: a window held twice paints once
// both have ended. The call may be made more than once, and after the window is gone. A window
// whose painting something else turned off is left alone (the call does nothing).
std::function<void()> holdPaint(QWidget *window, std::chrono::milliseconds bound);

// Whether `window` is held by holdPaint() now.
bool isPaintHeld(const QWidget *window);

} // namespace vesk::ui
