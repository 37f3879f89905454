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
QStringList originSuggestions(const QList<Word> &words);
inline constexpr int maxOriginSuggestions = 5;

// A suggestion as its chip shows it: whole up to 36 characters, else the first 35 and "…".
QString originChipTitle(const QString &suggestion);

// The form filled from a saved word; a missing text is "".
WordFormValues formValues(const Word &word);

// What saving the edit form sends: the word trimmed of spaces and tabs, the translation as
// typed, the word's other fields as they are, and the three free texts as typed. The origin is
// always sent ("" clears it); a transcription or an example is sent when it holds something or
// when the learner emptied one the word had ("" clears it on the back end).
WordWriteBody editBody(const Word &word, const WordFormValues &values);

} // namespace vesk::wordcard
