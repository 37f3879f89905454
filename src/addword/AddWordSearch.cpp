/*
 * Works out what the search screen shows from the plain fields of the state, afresh on each call,
 * so nothing derived can go stale when a field changes.
 */
#include "addword/AddWordSearch.h"

#include "core/text/Text.h"

namespace vesk::addword {

QString AddWordSearchState::trimmedQuery() const
{
    return text::trimmedWhitespace(query);
}

bool AddWordSearchState::isLongEnough(const QString &trimmed)
{
    return text::graphemeCount(trimmed) >= kMinGraphemes;
}

std::optional<words::VocabHit> AddWordSearchState::exactMatch() const
{
    const QString wanted = trimmedQuery().toLower();
    for (const words::VocabHit &hit : liveResults)
        if (hit.word.toLower() == wanted)
            return hit;
    return std::nullopt;
}

QList<words::VocabHit> AddWordSearchState::otherMatches() const
{
    const std::optional<words::VocabHit> match = exactMatch();
    QList<words::VocabHit> others;
    // Both word and translation must equal the match to be left out, so a second hit for the same
    // word with another translation stays in the list.
    for (const words::VocabHit &hit : liveResults)
        if (!match || hit.word != match->word || hit.translation != match->translation)
            others.append(hit);
    return others;
}

AddWordSearchState::Answer AddWordSearchState::answer() const
{
    // The order of these checks is the priority: the not-English card wins even over an empty
    // query.
    if (notEnglish)
        return Answer::NotEnglishCard;
    if (!isLongEnough(trimmedQuery()))
        return Answer::Nothing;
    // Hits present during a lookup are not offered as an answer.
    if (liveLoading)
        return liveResults.isEmpty() ? Answer::LookingUp : Answer::Nothing;
    if (exactMatch())
        return Answer::Match;
    if (!otherMatches().isEmpty())
        return Answer::Suggestions;
    return Answer::Nothing;
}

QString notEnglishText(const QString &word)
{
    // Quoted on both sides (an opening quote alone reads as a typo).
    return QStringLiteral("\u201C") + word + QStringLiteral("\u201D isn't an English word");
}

} // namespace vesk::addword
