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
// a screen first uses it, as it would have anyway. Starts once a prepareFontDatabase() under
// way has finished, so the GUI thread never waits for it here. Each font also shapes `text`,
// when given: a script the fonts lack loads their fallbacks for it too.
void warmUpFonts(QObject *context, QList<QFont> fonts, std::function<bool()> keepGoing, QString text = {});

// Reads the system's fonts (fontconfig's set-up and every family: the first font's cost, some
// ten milliseconds) on a pool thread, while the GUI thread is free for the back end's first
// answers. The font database is shared by all threads and guarded by Qt; a screen that needs a
// font sooner waits for the rest of the reading. Needs the QGuiApplication.
void prepareFontDatabase();
// Waits for a prepareFontDatabase() under way (before the QGuiApplication goes).
void finishFontPreparation();

// The sizes and weights of the system font the screens use most.
QList<QFont> commonFonts();

} // namespace vesk::ui
