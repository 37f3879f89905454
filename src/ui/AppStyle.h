#pragma once

#include <QString>

class QApplication;

// The one look of stock widgets (line edits, text edits, scroll bars, tool tips, menus, check
// boxes, combo boxes): a palette and a style sheet built from the theme tokens, rebuilt whenever
// the appearance changes. Painted controls read the tokens themselves.
namespace vesk::ui {

void installAppStyle(QApplication &app);
// The style sheet for the current appearance (exposed for tests and the gallery).
QString appStyleSheet();

} // namespace vesk::ui
