/*
 * Decides which words may train and then picks and orders a session from them. Both stages work on
 * positions in the caller's list and share one test of whether a review is due, so a word is
 * copied only when it enters the result. Eligibility is a single pass that also notes the soonest
 * future review. Selection splits the given positions into due words and the rest, puts the due
 * ones first and lets the session size decide how the rest follow.
 */
#include "training/SessionSelection.h"

#include "core/text/Text.h"
#include "core/time/Clock.h"
#include "training/Shuffle.h"
#include "words/WordFilters.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vesk::training {
namespace {

bool underReview(const words::Word &word)
{
    return word.reviewStage && *word.reviewStage >= 1;
}

// A word under review without a usable date is not due. A date equal to now counts as due, while
// noteFutureReview takes strictly later ones, so no date is both.
bool dueAt(const words::Word &word, qint64 nowMs)
{
    if (!underReview(word))
        return false;
    const auto date = nextReviewMillis(word);
    return date && *date <= nowMs;
}

// Notes a learning word's review date in `earliest` when it is later than now and sooner than
// the one noted.
void noteFutureReview(const words::Word &word, qint64 nowMs, std::optional<qint64> &earliest)
{
    if (word.status != words::WordStatus::Learning || !underReview(word))
        return;
    const auto date = nextReviewMillis(word);
    if (date && *date > nowMs && (!earliest || *date < *earliest))
        earliest = date;
}

} // namespace

bool isDue(const words::Word &word, const QDateTime &now)
{
    return dueAt(word, now.toMSecsSinceEpoch());
}

EligibleWords eligibleTrainingWords(const QList<words::Word> &words, const QSet<words::WordType> &types)
{
    return eligibleTrainingWords(words, types, Clock::instance().wallNow());
}

EligibleWords eligibleTrainingWords(const QList<words::Word> &words, const QSet<words::WordType> &types, const QDateTime &now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    std::optional<qint64> earliest;
    EligibleWords out;
    // Read only: a list shared with the learner's would be copied whole by a writable access.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const words::Word &word = words[i];
        // Once types are chosen, a word that has no type is left out as well.
        if (!types.isEmpty() && !(word.type.value && types.contains(*word.type.value)))
            continue;
        // Must come before the checks below: a learning word that is not due, or has a blank
        // translation, still counts towards the next review date.
        noteFutureReview(word, nowMs, earliest);
        // A translation of spaces only can never be answered, so it counts as missing.
        if (text::isBlank(word.translation))
            continue;
        if (word.status != words::WordStatus::New && word.status != words::WordStatus::Learning)
            continue;
        const bool learning = !word.reviewStage || *word.reviewStage == 0;
        if (learning || dueAt(word, nowMs))
            out.positions.append(i);
    }
    if (earliest)
        out.nextReview = QDateTime::fromMSecsSinceEpoch(*earliest, QTimeZone::utc());
    return out;
}

namespace {

// Stable order of `order` by the creation date of the words it points at, oldest first.
void sortByCreatedAt(QList<qsizetype> &order, const QList<words::Word> &words)
{
    // Each date is worked out once per word here, not again at every comparison of the sort.
    std::vector<std::pair<qint64, qsizetype>> keyed;
    keyed.reserve(size_t(order.size()));
    for (const qsizetype i : std::as_const(order))
        keyed.emplace_back(words::createdAtMillis(words[i]), i);
    // Compares dates alone, so words with equal dates keep the order they had.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (size_t k = 0; k < keyed.size(); ++k)
        order[qsizetype(k)] = keyed[k].second;
}

} // namespace

void sortWordsByCreatedAt(QList<words::Word> &words)
{
    QList<qsizetype> order(words.size());
    std::iota(order.begin(), order.end(), 0);
    sortByCreatedAt(order, words);
    QList<words::Word> sorted;
    sorted.reserve(words.size());
    // The order holds each position exactly once, so no word is read again after it has been moved
    // from. The sort has to be finished by then, as it reads the words' dates.
    for (const qsizetype i : std::as_const(order))
        sorted.append(std::move(words[i]));
    words = std::move(sorted);
}

QList<words::Word> selectSessionWords(const QList<words::Word> &words, SessionSize size, const QDateTime &now,
                               QRandomGenerator &rng)
{
    // Takes every word as a candidate without an eligibility check: a word whose review is still
    // to come lands among the others and may be picked.
    QList<qsizetype> every(words.size());
    std::iota(every.begin(), every.end(), 0);
    return selectSessionWords(words, every, size, now, rng);
}

QList<words::Word> selectSessionWords(const QList<words::Word> &words, const QList<qsizetype> &positions, SessionSize size,
                                      const QDateTime &now, QRandomGenerator &rng)
{
    // Positions only: the words are copied once, into the result.
    const qint64 nowMs = now.toMSecsSinceEpoch();
    QList<qsizetype> due;
    QList<qsizetype> rest;
    // Positions must lie within the list, as they are used as indexes unchecked.
    for (const qsizetype i : positions)
        (dueAt(words[i], nowMs) ? due : rest).append(i);
    // Shuffled before any cut, so when there are more due words than places, chance decides which
    // stay.
    shuffle(due, rng);

    QList<qsizetype> order = due;
    switch (size) {
    case SessionSize::First10:
        sortByCreatedAt(rest, words);
        order.append(rest);
        // With 4 due words the 6 oldest others follow; with 12 due, ten of them are kept and no
        // others.
        order = order.mid(0, 10);
        break;
    case SessionSize::FirstNew: {
        QList<qsizetype> fresh;
        for (const qsizetype i : std::as_const(rest))
            if (words[i].status == words::WordStatus::New)
                fresh.append(i);
        sortByCreatedAt(fresh, words);
        // The limit applies to the new words alone: 12 due and 15 new give 22 words.
        order.append(fresh.mid(0, 10));
        break;
    }
    case SessionSize::N10:
    case SessionSize::N20:
    case SessionSize::N30:
        shuffle(rest, rng);
        order.append(rest);
        // The limit is read without a check, so sessionLimit must hold a value for each size
        // listed in these cases.
        order = order.mid(0, *sessionLimit(size));
        break;
    case SessionSize::All:
        shuffle(rest, rng);
        order.append(rest);
        break;
    }
    QList<words::Word> out;
    out.reserve(order.size());
    for (const qsizetype i : std::as_const(order))
        out.append(words[i]);
    return out;
}

} // namespace vesk::training
