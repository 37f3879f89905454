#pragma once

#include "compare/CompareRecords.h"
#include "words/Word.h"

#include <QList>
#include <QString>

// What the comparison sheet works out from the word list, the typed text and the saved
// comparisons, afresh on every keystroke. No widgets here.
namespace vesk::compare {

inline constexpr int kMaxSuggestions = 60;

// The typed text trimmed of white space and line breaks, its letter case kept.
QString typedText(const QString &query);

// The learner's other English words (language exactly "en", a translation, another id than
// `own`) whose text contains the trimmed query up to letter case, in the list's order, at
// most 60. An empty query lists the first 60 of them.
QList<words::Word> suggestions(const QList<words::Word> &words, const words::Word &own, const QString &query);

// Whether the typed text may be compared as it is: not empty, not the learner's own word
// (letter case aside) and not the exact text of a listed suggestion.
bool canCompareTyped(const QString &query, const words::Word &own, const QList<words::Word> &suggestions);

// The saved comparisons of `term`: fromWord equal up to letter case, neither side trimmed.
QList<CompareSession> wordSessions(const QList<CompareSession> &sessions, const QString &term);

// The saved comparisons show only while nothing but white space is typed.
bool showsSaved(const QString &query);

// The first character as the learner sees it (a grapheme) upper-cased in full ("ß" gives
// "SS"), the rest as written: "look up" gives "Look up", "iPhone" gives "IPhone".
QString upperFirst(const QString &word);

} // namespace vesk::compare
