/*
 * Declares a timed game screen that joins three things: the rules with the run's state, a
 * stoppable clock that drives them, and pointers to the widgets of the page on view. Showing and
 * hiding the screen starts and stops the clock without ending the run.
 */
#pragma once

#include "games/ui/GameView.h"
#include "games/TimerChallenge.h"
#include "ui/Theme.h"

#include <memory>
#include <stop_token>

class QAbstractButton;
class QLabel;

namespace vesk::ui {
class AnswerOption;
class ProgressStrip;
class ScoreBadge;
class StreakCounter;
}

namespace vesk::games::ui {

class TimerChallengeGame : public GameView
{
    Q_OBJECT
public:
    explicit TimerChallengeGame(GameContext context, QWidget *parent = nullptr);
    ~TimerChallengeGame() override;

    TimerChallengeRules &rules() const { return *m_rules; }
    QAbstractButton *startButton() const { return m_start; }
    QList<vesk::ui::AnswerOption *> options() const { return m_options; }
    QLabel *timeText() const { return m_time; }
    vesk::ui::ProgressStrip *progress() const { return m_progress; }
    // True from startClock() until the clock is stopped or its coroutine has ended by itself.
    bool clockRunning() const { return m_clock != nullptr; }
    // The time's colour: green while there is plenty, orange when it runs low, red near the end.
    static vesk::ui::ColorToken timeColor(int seconds);

    void render() override;
    // The clock stops while the screen is away and goes on from the time left.
    void appeared() override;
    void disappeared() override;

protected:
    void paintEvent(QPaintEvent *) override;
    QWidget *focusTarget() const override;

private:
    void buildPlay();
    void refreshPlay();
    void pick(int option);
    void startRun();
    void startClock();
    void stopClock();

    TimerChallengeRules *m_rules;
    // Shared with the clock's coroutine, which keeps its own reference. Null means that no clock
    // is running.
    std::shared_ptr<std::stop_source> m_clock;
    // The phase the page was built for; when the rules' phase differs, the page is rebuilt.
    TimerChallengeRules::Phase m_shownPhase = TimerChallengeRules::Phase::Idle;
    // Set only while the intro is up, and focusTarget() relies on that.
    QAbstractButton *m_start = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_word = nullptr;
    vesk::ui::ProgressStrip *m_progress = nullptr;
    vesk::ui::StreakCounter *m_streak = nullptr;
    vesk::ui::ScoreBadge *m_score = nullptr;
    QList<vesk::ui::AnswerOption *> m_options;
    bool m_shown = false;
};

} // namespace vesk::games::ui
