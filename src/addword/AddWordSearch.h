#pragma once

#include "words/WordRecords.h"

#include <QList>
#include <QString>

#include <optional>

// What the add-word search screen shows for its state: the trimmed text, whether it may be
// submitted, the hit that matches the text and the others, and which answer fills the area
// under the input. Plain values, testable without a window.
namespace vesk::addword {

// A text the back end judged not to be English, with the words it offered instead.
struct NotEnglish
{
    QString word;
    QList<words::VocabHit> suggestions;
    bool operator==(const NotEnglish &) const = default;
};

struct AddWordSearchState
{
    static constexpr int kMinGraphemes = 2;
    static constexpr int kMaxHits = 5;
    static constexpr int kDiscoverShown = 8;
    static constexpr int kDiscoverFetched = 20;

    QString query;
    QList<words::VocabHit> liveResults;
    bool liveLoading = false;
    QList<words::VocabHit> randomChips;
    std::optional<QString> bookId;
    bool busy = false;
    std::optional<QString> error;
    std::optional<NotEnglish> notEnglish;

    enum class Answer { Nothing, NotEnglishCard, LookingUp, Match, Suggestions };

    // Spaces and tabs off both ends; line breaks stay.
    QString trimmedQuery() const;
    // Long enough (2 graphemes) to search or add.
    static bool isLongEnough(const QString &trimmed);
    bool canSubmit() const { return !busy && isLongEnough(trimmedQuery()); }
    // The first hit whose word equals the text, ignoring case; its translation is not compared.
    std::optional<words::VocabHit> exactMatch() const;
    // The hits other than the exact match, in order.
    QList<words::VocabHit> otherMatches() const;
    Answer answer() const;
    bool showsDiscover() const { return trimmedQuery().isEmpty() && !randomChips.isEmpty(); }
};

// The warning line of the not-English card.
QString notEnglishText(const QString &word);

} // namespace vesk::addword
