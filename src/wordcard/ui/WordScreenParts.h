#pragma once

#include "wordcard/WordCardRecords.h"
#include "words/Word.h"

#include <QWidget>

#include <functional>
#include <optional>

// The pieces of the word screen that are built elsewhere in the area: the AI card, a saved
// word's sources, notes and origin sections, and the help and comparison sheets. When the saved
// word changes, the word screen hands the newer copy to the pieces that take it in place (see
// the two interfaces below) and asks the factories for fresh widgets only for the others.
namespace vesk::wordcard::ui {

struct WordCardInputs
{
    WordChat chat;
    std::optional<QString> savedTranslation;
    std::optional<QString> typedForm;
    std::optional<words::Word> savedWord;
    std::function<void(const QString &word)> onAddWord;
};

// A card that takes newer inputs in place: its open sheets and confirmations, expanded
// sections and height stay as far as the new inputs allow.
class UpdatableCard
{
public:
    virtual ~UpdatableCard() = default;
    virtual void updateInputs(const WordCardInputs &inputs) = 0;
};

// A section of one saved word that follows a newer copy of the same word in place, keeping its
// open sheets and confirmations.
class SavedWordSection
{
public:
    virtual ~SavedWordSection() = default;
    virtual void setWord(const words::Word &word) = 0;
};

struct WordScreenParts
{
    std::function<QWidget *(const WordCardInputs &)> card;
    // A saved word's sources: all of them, no limit, no origin line.
    std::function<QWidget *(const words::Word &)> sources;
    std::function<QWidget *(const words::Word &)> notes;
    std::function<QWidget *(const words::Word &)> origin;
    // The help sheet for the chat's native language code.
    std::function<QWidget *(const std::optional<QString> &code)> helpSheet;
    std::function<QWidget *(const words::Word &)> compareSheet;
};

// The area's own pieces.
WordScreenParts defaultWordScreenParts();

} // namespace vesk::wordcard::ui
