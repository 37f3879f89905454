#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace vesk {
class WordsStore;
}

// Puts the word card's screens where the word list looks for them: its edit action then opens
// the edit sheet of this area. The application calls this once at start-up.
namespace vesk::wordcard {

void installWordCardScreens();

// The screen of one term as the word list, search and other openers push it: toasts go where
// the word list's go, outside sites open in the browser, the sites' hosts come from the user
// defaults. It opens its chat when its stack shows it (NavPage::appeared).
QWidget *makeWordScreen(const QString &term, WordsStore *store, std::optional<QString> note = std::nullopt,
                        std::optional<QString> typedForm = std::nullopt);

} // namespace vesk::wordcard
