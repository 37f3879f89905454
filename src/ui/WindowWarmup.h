#pragma once

#include <QWidget>

#include <functional>

namespace vesk::ui {

// Does for `window`, still hidden, what its first frame would otherwise do on its way, in a few
// steps, one at each turn of the event loop, while `keepGoing` says so and the window stays
// hidden: loads its pointer shape; makes its backing store and fills it (the first touch of that
// memory, a few thousand page faults for a big window); polishes and lays out its widgets; paints
// the window into the store once, which loads the icons, glyphs and font engines it shows into
// their caches. Nothing reaches the screen: the frame after show() paints the window again, from
// warm caches, and a step cut short by the show leaves the rest to that frame, as before.
// `ended`, if given, is called once the steps end, painted or cut short.
void warmUpHiddenWindow(QWidget *window, std::function<bool()> keepGoing, std::function<void()> ended = {});

// Whether `widget` is painted by warmUpHiddenWindow() now: a paint nobody sees, in which a widget
// may load more of what its first frame on screen will need (what its data, still on its way,
// will show).
bool isWarmUpPaint(const QWidget *widget);

// Paints `window`, just shown, while the window manager still maps it. Qt paints a shown window
// only once the server says it is visible, a round trip through the window manager after show();
// painted now, the window's first frame then only has to be put on screen. Nothing is done for a
// window that is hidden, already on screen, or whose paint is held.
void paintWhileMapping(QWidget *window);

} // namespace vesk::ui
