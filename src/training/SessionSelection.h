#pragma once

#include "training/TrainingModel.h"

#include <QDateTime>
#include <QRandomGenerator>

// Which of the learner's words a session may train and which of them it takes, in which order.
// Review scheduling is the back end's: a word under spaced review (stage 1 or more) trains only
// when its review is due; a word still being learnt (no stage, or 0) always may.
namespace vesk::training {

// The words that may train now (the clock's wall time, read once), by position in `words`,
// ascending: of the preferred types (any type, or none, when `types` is empty), with a
// translation that is not blank, new or learning, and either not under review or due. By
// position, so that a caller copies only the words it keeps.
struct EligibleWords
{
    QList<qsizetype> positions;          // in `words`, ascending
    std::optional<QDateTime> nextReview; // the earliest future review among the preferred types
};
EligibleWords eligibleTrainingWords(const QList<words::Word> &words, const QSet<words::WordType> &types);
// The same at a given time (any thread).
EligibleWords eligibleTrainingWords(const QList<words::Word> &words, const QSet<words::WordType> &types, const QDateTime &now);

// A word under review whose review date has come (stage 1 or more, a readable date, not after now).
bool isDue(const words::Word &word, const QDateTime &now);

// The session's words: the due ones first, in random order, then by size: the oldest others
// (First10, ten in all), the ten oldest new ones (FirstNew, besides every due word), others at
// random (N10 … N30 in all, or every one for All).
QList<words::Word> selectSessionWords(const QList<words::Word> &words, SessionSize size, const QDateTime &now,
                               QRandomGenerator &rng = *QRandomGenerator::global());
// The same among the words of `words` at `positions` (as eligibleTrainingWords gives them).
QList<words::Word> selectSessionWords(const QList<words::Word> &words, const QList<qsizetype> &positions, SessionSize size,
                                      const QDateTime &now, QRandomGenerator &rng);

// Oldest first by creation date; a missing or unreadable date counts as the distant past. Stable.
void sortWordsByCreatedAt(QList<words::Word> &words);

} // namespace vesk::training
