#pragma once

#include "ui/ThemeColor.h"
#include "words/Word.h"

// The colours the word screens give a word's category and its learning status.
namespace vesk::words::ui {

// The colour of a word category.
vesk::ui::ThemeColor typeColor(WordType type);
// The colour of a learning status: new accent, learning warning, learned success, postponed
// secondary text.
vesk::ui::ThemeColor statusColor(WordStatus status);

} // namespace vesk::words::ui
