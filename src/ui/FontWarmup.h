#pragma once

#include <QFont>
#include <QList>
#include <QObject>

#include <functional>
#include <utility>

namespace vesk::ui {

// Loads font engines ahead of their first use, one font at each turn of the event loop, so
// that time spent waiting (for the back end's first answers, say) builds them rather than the
// first screen. Stops when `context` goes away or `keepGoing` says no; what is left loads when
// a screen first uses it, as it would have anyway.
void warmUpFonts(QObject *context, QList<QFont> fonts, std::function<bool()> keepGoing);

// The sizes and weights of the system font the screens use most.
QList<QFont> commonFonts();

} // namespace vesk::ui
