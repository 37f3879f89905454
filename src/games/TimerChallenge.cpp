/*
 * Runs a timed game in which start() opens a run, tick() counts it down and answer() replaces the
 * round at once. Rounds are drawn one by one from the model's words, so a word can come up again.
 * The best score outlives start().
 */
#include "games/TimerChallenge.h"

#include "games/GameReporter.h"

namespace vesk::games {

void TimerChallengeRules::start()
{
    setStreak(0);
    setScore(0);
    m_time = duration;
    m_flash.reset();
    reporter().clearReported();
    m_round = nextRound();
    m_phase = Phase::Playing;
    Q_EMIT changed();
}

std::optional<Question> TimerChallengeRules::nextRound()
{
    const QList<GameWord> &words = model().words();
    // With no words there is no round, though the clock of a started run still counts down.
    if (words.isEmpty())
        return std::nullopt;
    const GameWord target = words.at(int(random().bounded(quint32(words.size()))));
    QList<GameWord> options = pickOptions(words, target, distractors, ShownText::Translation, random(), model().list());
    shuffle(options, random());
    return Question{target, options};
}

void TimerChallengeRules::tick()
{
    if (m_phase != Phase::Playing || m_time <= 0)
        return;
    --m_time;
    if (m_time == 0) {
        // Settled before changed(), so listeners see the final best; an equalled best also
        // satisfies newBest().
        m_best = qMax(m_best, score());
        m_phase = Phase::Done;
    }
    Q_EMIT changed();
}

bool TimerChallengeRules::answer(const GameWord &option, const GameWord &target)
{
    if (m_phase != Phase::Playing)
        return false;
    const bool correct = option.id == target.id;
    reporter().reportAnswer(target.id, correct);
    tally(correct);
    m_flash = correct;
    // Replaced only after the last use of `option` and `target`, which may refer into the old
    // round.
    m_round = nextRound();
    Q_EMIT changed();
    return true;
}

void TimerChallengeRules::clearFlash()
{
    // Tests whether a flash is present, not its value, so the flash of a wrong pick is cleared
    // too.
    if (!m_flash)
        return;
    m_flash.reset();
    Q_EMIT changed();
}

TimerChallengeRules::TimeLeft TimerChallengeRules::timeLeft(int seconds)
{
    if (seconds >= 11)
        return TimeLeft::Plenty;
    if (seconds >= 6)
        return TimeLeft::Low;
    return TimeLeft::NearlyOut;
}

} // namespace vesk::games
