#pragma once

#include "core/time/Clock.h"
#include "games/GameWords.h"

#include <QObject>

// What every game's rules share: the game words, the reporter of first answers, the coach fox
// and the success cue. Rules hold the state of one game screen and change it only through their
// operations; the widgets show it and run the delays.
namespace vesk::platform {
class Feedback;
}
namespace vesk::ui {
class FoxReaction;
}

namespace vesk::games {

class GameReporter;

struct RulesServices
{
    GameWordsModel *model = nullptr;
    GameReporter *reporter = nullptr;
    vesk::ui::FoxReaction *fox = nullptr;
    platform::Feedback *feedback = nullptr;
};

// An option's look once a question is answered.
enum class OptionState { Idle, Correct, Wrong };

class GameRules : public QObject
{
    Q_OBJECT
public:
    explicit GameRules(RulesServices services, QObject *parent = nullptr);

    int score() const { return m_score; }
    int streak() const { return m_streak; }
    int index() const { return m_index; }

    GameWordsModel &model() const { return *m_services.model; }
    GameReporter &reporter() const { return *m_services.reporter; }

    // The fox at a new question: a wave that settles to thinking.
    static constexpr double nudgeSeconds = 2.4;

Q_SIGNALS:
    void changed();

protected:
    // The success cue plays on every change of the score, a reset to 0 included.
    void setScore(int score);
    void setStreak(int streak) { m_streak = streak; }
    // A right answer raises the score and the streak; a wrong one ends the streak.
    void tally(bool correct);
    // The fox waves whenever the position changes.
    void setIndex(int index);
    void nudgeFox();
    void errorCue();
    QRandomGenerator &random() const { return m_services.model->random(); }

    RulesServices m_services;

private:
    int m_score = 0;
    int m_streak = 0;
    int m_index = 0;
};

} // namespace vesk::games
