#pragma once

#include "core/net/APIClient.h"
#include "words/WordRecords.h"

#include <QCoroTask>
#include <QSet>

#include <optional>

namespace vesk::words {
class WordsStore;
}

namespace vesk::addword {

// POST /words/quick, which a retry by the learner would send twice. When its answer is lost on
// the way back (outcomeUnknown()), the word list says whether the word was saved: a word with
// the text, case and spacing aside, that is not one of the `known` ids, answers as saved.
// Otherwise the quick add's own error is thrown.
QCoro::Task<words::QuickAddResult> quickAddOnce(QString word, std::optional<QString> bookId, QSet<QString> known,
                                                APIClient &client);

// The ids of the words `store` holds now (none without a store): what a lost answer is looked
// up against.
QSet<QString> knownWordIds(const words::WordsStore *store);

} // namespace vesk::addword
