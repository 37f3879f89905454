#pragma once

#include <QString>

class QApplication;
class QScrollBar;

// The one look of stock widgets (line edits, text edits, scroll bars, tool tips, menus, check
// boxes, combo boxes): a palette and a style sheet built from the theme tokens, rebuilt whenever
// the appearance changes. Painted controls read the tokens themselves.
namespace vesk::ui {

void installAppStyle(QApplication &app);

// For a scroll area that keeps the room of its bar: the bar shows only while there is something
// to scroll (a bar with nothing to scroll would draw a handle as long as the area).
void hideIdleScrollBar(QScrollBar *bar);
// The style sheet for the current appearance (exposed for tests and the gallery).
QString appStyleSheet();

} // namespace vesk::ui
