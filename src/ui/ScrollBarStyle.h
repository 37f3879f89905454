#pragma once

class QScrollBar;

namespace vesk::ui {

// A thin vertical scroll bar in the theme's colours, following appearance changes.
void styleScrollBar(QScrollBar *bar);

} // namespace vesk::ui
