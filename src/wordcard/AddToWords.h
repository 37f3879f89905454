#pragma once

#include "core/net/APIClient.h"
#include "wordcard/Hooks.h"

#include <QCoroTask>

namespace vesk {
namespace words {
class WordsStore;
}
}

// Adding a word the learner picked in a card or in the tutor's reply.
namespace vesk::wordcard {

// Translates the text as given, saves the answer's word and translation with status "new" and
// progress 0, reloads the whole list, shows "Word added "…"" and asks the back end to prepare
// the new word's card without waiting for it. A failed translation or save shows the error as
// a toast and stops there. Runs to its end even when the screen has gone. Never throws.
QCoro::Task<> addToWords(QString text, words::WordsStore *store, Toaster toast, APIClient &client);

} // namespace vesk::wordcard
