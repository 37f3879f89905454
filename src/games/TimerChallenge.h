#pragma once

#include "games/Quiz.h"

#include <optional>

// The timer challenge: a 30-second run of translation picks, as many as the learner can. A
// pick moves on at once; the best score of the runs played while the screen is open is kept.
namespace vesk::games {

class TimerChallengeRules : public GameRules
{
    Q_OBJECT
public:
    using GameRules::GameRules;

    enum class Phase { Idle, Playing, Done };
    // How pressing the time left is: plenty from 11 s, running low from 6 s, nearly out below.
    enum class TimeLeft { Plenty, Low, NearlyOut };

    static constexpr int wordCount = 10;
    static constexpr int duration = 30;
    static constexpr int distractors = 3;
    static constexpr Millis flashTime{200};

    Phase phase() const { return m_phase; }
    int time() const { return m_time; }
    int best() const { return m_best; }
    const std::optional<Question> &round() const { return m_round; }
    // The tint of the last pick while it shows: true right, false wrong.
    std::optional<bool> flash() const { return m_flash; }

    // A new run: score and streak 0, the full time, first answers reported again.
    void start();
    // One second has passed; at 0 the run ends.
    void tick();
    // False (nothing changes) outside a run.
    bool answer(const GameWord &option, const GameWord &target);
    void clearFlash();

    // The end screen's badge: a run that scored and reached the best so far.
    bool newBest() const { return score() >= 1 && m_best <= score(); }
    static TimeLeft timeLeft(int seconds);

private:
    std::optional<Question> nextRound();

    Phase m_phase = Phase::Idle;
    int m_time = duration;
    int m_best = 0;
    std::optional<Question> m_round;
    std::optional<bool> m_flash;
};

} // namespace vesk::games
