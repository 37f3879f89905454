#pragma once

#include "training/TrainingModel.h"

#include <QRandomGenerator>

// Turns a session's words into its steps. A word under review is asked for its English form
// only; a word still being learnt is recognised first (match, choice) and recalled after, and
// its progress decides when recognition gives way to recall towards English. Fillers for match
// steps and wrong options for choices come from the learner's whole list.
namespace vesk::training {

inline constexpr int matchLimit = 5;  // words of one match step
inline constexpr int progressForRecall = 34; // from here on: no choice, an English recall

// The session's steps: the match steps, then the choices, the native recalls and the English
// recalls, each of these three blocks in random order.
QList<TrainingStep> buildTrainingSteps(const QList<words::Word> &sessionWords, const QList<words::Word> &allWords,
                                       QRandomGenerator &rng = *QRandomGenerator::global());

// Consecutive runs of nearly equal length, none longer than `limit` (7 → 4 + 3).
QList<QList<words::Word>> balancedChunks(const QList<words::Word> &words, int limit = matchLimit);

// The words of one match step: the chunk, filled up to five from `allWords` with words whose
// English word and primary translation clash with none already there, in random order.
QList<words::Word> matchPairsForChunk(const QList<words::Word> &chunk, const QList<words::Word> &allWords,
                               QRandomGenerator &rng = *QRandomGenerator::global());

// The word's primary translation among up to three others from `allWords`, in random order, no
// two normalising alike; none when no other translation could be found.
std::optional<QStringList> choiceOptionsForWord(const words::Word &word, const QList<words::Word> &allWords,
                                                QRandomGenerator &rng = *QRandomGenerator::global());

// The primary translation a step shows for a word (what stands among a choice's options).
QString stepTranslation(const words::Word &word);

} // namespace vesk::training
