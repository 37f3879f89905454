/*
 * Declares a quiz screen that keeps its game state in QuizRules and its display in pointers to the
 * widgets of the latest question page. The accessors hand out both.
 */
#pragma once

#include "games/ui/GameView.h"
#include "games/Quiz.h"

#include <QList>

class QLabel;

namespace vesk::ui {
class AnswerOption;
class ProgressStrip;
class ScoreBadge;
class StreakCounter;
}

namespace vesk::games::ui {

class QuizGame : public GameView
{
    Q_OBJECT
public:
    explicit QuizGame(GameContext context, QWidget *parent = nullptr);

    QuizRules &rules() const { return *m_rules; }
    QList<vesk::ui::AnswerOption *> options() const { return m_options; }
    QLabel *positionText() const { return m_position; }
    QLabel *promptText() const { return m_prompt; }
    vesk::ui::ProgressStrip *progress() const { return m_progress; }

    void render() override;

protected:
    void wordsLoaded() override;
    QWidget *focusTarget() const override;

private:
    void buildQuestion();
    void refreshOptions();
    void pick(int option);

    QuizRules *m_rules;
    // The question on view, or -1 while a gate or the result is up. It is compared with the rules'
    // index to drop clicks that come too late.
    int m_shownIndex = -1;
    QLabel *m_position = nullptr;
    QLabel *m_prompt = nullptr;
    vesk::ui::StreakCounter *m_streak = nullptr;
    vesk::ui::ScoreBadge *m_score = nullptr;
    vesk::ui::ProgressStrip *m_progress = nullptr;
    // In the same order as the question's options: entry i stands for option i.
    QList<vesk::ui::AnswerOption *> m_options;
};

} // namespace vesk::games::ui
