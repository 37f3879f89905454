#pragma once

class QWidget;

namespace vesk::wordcard::ui {

// Once the layouts have settled, scrolls the nearest scroll area around `widget` just far
// enough to show it: its bottom when it fits, never past its top. Nothing happens when the
// widget is already in view, is not inside a scroll area or is gone by then.
void scrollIntoView(QWidget *widget);

} // namespace vesk::wordcard::ui
