/*
 * Plays one word at a time: check() takes tries until the word is settled, by a right answer or by
 * reveal(), and only then does advance() move on. Each change of state ends in changed(), and
 * calls that do not fit the state return without it.
 */
#include "games/Dictation.h"

#include "games/GameReporter.h"

namespace vesk::games {

std::optional<GameWord> DictationRules::current() const
{
    if (index() < 0 || index() >= int(model().words().size()))
        return std::nullopt;
    return model().words().at(index());
}

DictationRules::Check DictationRules::check(const QString &typed)
{
    const std::optional<GameWord> w = current();
    if (!w || m_solved)
        return Check::Ignored;
    const std::optional<bool> verdict = checkTypedAnswer(typed, w->word);
    if (!verdict)
        return Check::Ignored;
    if (!*verdict) {
        reporter().reportAnswer(w->id, false);
        ++m_mistakes;
        m_wrongMark = true;
        Q_EMIT changed();
        return Check::Wrong;
    }
    // After a miss this passes false, and the reporter drops it anyway because the miss already
    // reported the word.
    reporter().reportAnswer(w->id, m_mistakes == 0);
    if (m_mistakes == 0)
        setScore(score() + 1);
    m_solved = true;
    Q_EMIT changed();
    return Check::Right;
}

bool DictationRules::reveal()
{
    if (!canReveal() || !current())
        return false;
    m_solved = true;
    Q_EMIT changed();
    return true;
}

void DictationRules::edited()
{
    if (!m_wrongMark)
        return;
    m_wrongMark = false;
    Q_EMIT changed();
}

void DictationRules::advance()
{
    // An unsettled word stays put, so an advance() that comes after restart() cannot skip the new
    // first word while it is unanswered.
    if (!m_solved)
        return;
    m_solved = false;
    m_wrongMark = false;
    m_mistakes = 0;
    setIndex(index() + 1);
    Q_EMIT changed();
}

void DictationRules::restart(const QList<words::Word> &storeWords)
{
    model().buildGameWords(storeWords);
    reporter().clearReported();
    m_mistakes = 0;
    m_solved = false;
    m_wrongMark = false;
    setScore(0);
    setIndex(0);
    Q_EMIT changed();
}

} // namespace vesk::games
