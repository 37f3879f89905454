#pragma once

#include "wordcard/WordCardRecords.h"
#include "words/Word.h"

#include <QWidget>

#include <functional>
#include <optional>

// The pieces of the word screen that are built elsewhere in the area: the AI card, a saved
// word's sources, notes and origin sections, and the help and comparison sheets. The word
// screen asks these factories for fresh widgets whenever their inputs change.
namespace vesk::wordcard {

struct WordCardInputs
{
    WordChat chat;
    std::optional<QString> savedTranslation;
    std::optional<QString> typedForm;
    std::optional<Word> savedWord;
    std::function<void(const QString &word)> onAddWord;
};

struct WordScreenParts
{
    std::function<QWidget *(const WordCardInputs &)> card;
    // A saved word's sources: all of them, no limit, no origin line.
    std::function<QWidget *(const Word &)> sources;
    std::function<QWidget *(const Word &)> notes;
    std::function<QWidget *(const Word &)> origin;
    // The help sheet for the chat's native language code.
    std::function<QWidget *(const std::optional<QString> &code)> helpSheet;
    std::function<QWidget *(const Word &)> compareSheet;
};

// The area's own pieces.
WordScreenParts defaultWordScreenParts();

} // namespace vesk::wordcard
