/*
 * Picks the sentences for a game, then takes one answer for each. The result is the gate: check()
 * works only while it is Idle and advance() only once it is not, so a sentence is counted once.
 */
#include "games/FillBlank.h"

#include "games/GameReporter.h"

namespace vesk::games {

void FillBlankRules::chooseSentences()
{
    QList<GameWord> withExample;
    for (const GameWord &w : model().words())
        if (!w.example.isEmpty())
            withExample.append(w);
    // Shuffling before the cut makes the ten a random pick from all the candidates, not the first
    // ten reordered.
    shuffle(withExample, random());
    if (withExample.size() > sentenceCount)
        withExample.resize(sentenceCount);
    m_sentences = withExample;
    Q_EMIT changed();
}

std::optional<GameWord> FillBlankRules::current() const
{
    if (index() < 0 || index() >= int(m_sentences.size()))
        return std::nullopt;
    return m_sentences.at(index());
}

bool FillBlankRules::check(const QString &typed)
{
    const std::optional<GameWord> w = current();
    if (!w || m_result != Result::Idle)
        return false;
    const std::optional<bool> verdict = checkTypedAnswer(typed, w->word);
    if (!verdict)
        return false;
    reporter().reportAnswer(w->id, *verdict);
    m_result = *verdict ? Result::Correct : Result::Wrong;
    tally(*verdict);
    Q_EMIT changed();
    return true;
}

void FillBlankRules::advance()
{
    if (m_result == Result::Idle)
        return;
    m_result = Result::Idle;
    setIndex(index() + 1);
    Q_EMIT changed();
}

std::pair<QString, QString> FillBlankRules::pieces(const QString &example)
{
    // value() gives an empty string past the end, so an example without the blank comes back whole
    // as the first piece.
    const QStringList parts = example.split(kBlank);
    return {parts.value(0), parts.value(1)};
}

} // namespace vesk::games
