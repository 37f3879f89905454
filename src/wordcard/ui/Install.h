#pragma once

#include "words/ui/Presenters.h"

#include <QString>

#include <optional>

class QWidget;

namespace vesk {
class APIClient;
class Drafts;
class Defaults;
namespace words {
class WordsStore;
}
}
namespace vesk::ui {
class ToastCenter;
}
namespace vesk::platform {
class Speaker;
}

// The word card's screens as the rest of the program opens them.
namespace vesk::wordcard::ui {

// The word list's edit action: this area's edit sheet, reporting on `toast`.
std::function<QWidget *(QWidget *parent, const words::Word &word, words::WordsStore &store)> editWordPresenter(vesk::ui::ToastCenter *toast);

// The screen of one term as the word list, search and other openers push it, reading through
// `client` (`store` may be null: no saved word is known then): toasts go to
// `toast`, words are read aloud by `speaker`, outside sites open in the browser, the sites' hosts
// come from the user defaults `defaults`, a note's text waits in `drafts` when the session ends
// before it is saved. It opens its chat when its stack shows it (NavPage::appeared).
QWidget *makeWordScreen(const QString &term, words::WordsStore *store, APIClient &client, vesk::ui::ToastCenter *toast,
                        platform::Speaker *speaker, Drafts *drafts, const Defaults &defaults,
                        std::optional<QString> note = std::nullopt, std::optional<QString> typedForm = std::nullopt);

} // namespace vesk::wordcard::ui
