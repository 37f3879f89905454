#pragma once

#include "words/WordsAPI.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the word form, apart from its widgets: what may be saved, which origins are
// offered, how a chip is titled, how the form is filled from a word and what a save sends.
namespace vesk::wordcard {

struct WordFormValues
{
    QString word;
    QString translation;
    QString transcription;
    QString example;
    QString origin;

    bool operator==(const WordFormValues &) const = default;
};

// The word and the translation both hold something besides spaces and tabs (a line break counts).
bool canSubmit(const WordFormValues &values);

// Up to five origins already used in the list, newest word first (a word without a creation
// date counts as oldest), trimmed of spaces and tabs, without repeats by lower-cased text: the
// spelling of the newest word wins.
QStringList originSuggestions(const QList<words::Word> &words);
inline constexpr int maxOriginSuggestions = 5;

// A suggestion as its chip shows it: whole up to 36 characters, else the first 35 and "…".
QString originChipTitle(const QString &suggestion);

// The form filled from a saved word; a missing text is "".
WordFormValues formValues(const words::Word &word);

// What saving the edit form sends, built from the word's current copy in the list (`current`),
// the values the form was filled with (`filled`) and the values it holds now. A text the learner
// changed goes out as typed (the word trimmed of spaces and tabs, the translation as is); one left
// as it was filled goes out as the current copy holds it, so a change that reached the list while
// the form was open is kept. Status, progress and the word's other fields come from the current
// copy. The origin is always sent ("" clears it); a transcription or an example is sent when it
// holds something or when it empties one the word has ("" clears it on the back end).
words::WordWriteBody editBody(const words::Word &current, const WordFormValues &filled, const WordFormValues &values);

} // namespace vesk::wordcard
