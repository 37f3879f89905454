#pragma once

#include "training/TrainingModel.h"
#include "wordcard/WordCardRecords.h"

// What a recall step checks answers against and the tips it can show, from the word and its AI
// card (absent when none is at hand). Pure functions.
namespace vesk::training {

using vesk::wordcard::WordCardData;

// The accepted answers of a recall step: the word's own (acceptedAnswers in words), and for
// ToNative also the card's further translations and its senses' translations.
QStringList acceptedAnswers(const words::Word &word, const std::optional<wordcard::WordCardData> &card, words::RecallDirection direction);

// The tips after `opened` tips (0 before the first; 2 or more shows everything): the part of
// speech always, the pronunciation for ToNative; then a synonym (ToNative) or a sentence with
// the word blanked out (ToEnglish); then the first letter and length of the expected answer.
TipContent tipContent(const words::Word &word, const std::optional<wordcard::WordCardData> &card, int opened, words::RecallDirection direction);

// The first of the word's example and the card's examples in which the word (at the start of a
// word, any case, with any ending) occurs, every occurrence replaced by "_____"; none without one.
std::optional<QString> contextTip(const words::Word &word, const std::optional<wordcard::WordCardData> &card);

} // namespace vesk::training
