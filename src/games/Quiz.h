#pragma once

#include "games/GameRules.h"

#include <optional>

// The quiz: each game word once, with its translation among four options. One pick per
// question: the right option lights up, a wrong pick too, and the next question follows after
// a pause. Options never show the same text twice.
namespace vesk::games {

struct Question
{
    GameWord word;
    QList<GameWord> options;
};

class QuizRules : public GameRules
{
    Q_OBJECT
public:
    // Each question offers the word and up to `distractors` others, showing `shown` of each.
    explicit QuizRules(RulesServices services, int distractors = 3, ShownText shown = ShownText::Translation,
                       QObject *parent = nullptr);

    static constexpr int wordCount = 10;
    static constexpr Millis advanceDelay{900};

    void buildQuestions();
    const QList<Question> &questions() const { return m_questions; }
    int questionCount() const { return int(m_questions.size()); }
    bool finished() const { return !m_questions.isEmpty() && index() >= questionCount(); }
    const std::optional<QString> &selected() const { return m_selected; }
    OptionState optionState(const GameWord &option, const GameWord &word) const;

    // Takes a pick; false (and nothing changes) while a pick is showing or the game is over.
    // After a taken pick the caller runs advance() once the pause is over.
    bool answer(const GameWord &option, const GameWord &word);
    void advance();
    // "Play again": new words from the store's list, first answers reported again.
    void restart(const QList<words::Word> &storeWords);

private:
    int m_distractors;
    ShownText m_shown;
    QList<Question> m_questions;
    std::optional<QString> m_selected;
};

} // namespace vesk::games
