#pragma once

#include "words/Word.h"

#include <optional>

// The learner's saved word for a term on the word screen: compared lower-cased (canonically
// equivalent spellings count as equal); nothing is trimmed and translations are not compared.
namespace vesk::wordcard {

// The first word in the list's order whose word matches the term; none when there is none.
std::optional<words::Word> savedWordFor(const QList<words::Word> &words, const QString &term);

// The translation of the first matching word whose translation is not empty.
std::optional<QString> savedTranslationFor(const QList<words::Word> &words, const QString &term);

} // namespace vesk::wordcard
