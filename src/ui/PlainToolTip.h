#pragma once

#include <QWidget>

namespace vesk::ui {

// Sets a tool tip that shows `text` literally. Tool tips read anything that looks like markup as
// rich text, so text from the back end, the AI or the learner goes in escaped; empty clears it.
void setPlainToolTip(QWidget *widget, const QString &text);

} // namespace vesk::ui
