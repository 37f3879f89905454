/*
 * Runs a quiz whose questions are all prepared in advance. A pick goes through answer(), which
 * locks the question until advance() clears the selection and moves on; passing the last question
 * makes finished() true. The model's words must be there before buildQuestions(), which leaves
 * position and selection alone, so restart() resets those itself.
 */
#include "games/Quiz.h"

#include "games/GameReporter.h"

namespace vesk::games {

QuizRules::QuizRules(RulesServices services, int distractors, ShownText shown, QObject *parent)
    : GameRules(services, parent), m_distractors(distractors), m_shown(shown)
{
}

void QuizRules::buildQuestions()
{
    QList<GameWord> order = model().words();
    shuffle(order, random());
    m_questions.clear();
    for (const GameWord &w : order) {
        QList<GameWord> options = pickOptions(model().words(), w, m_distractors, m_shown, random(), model().list());
        shuffle(options, random());
        m_questions.append(Question{w, options});
    }
    Q_EMIT changed();
}

OptionState QuizRules::optionState(const GameWord &option, const GameWord &word) const
{
    if (!m_selected)
        return OptionState::Idle;
    // Tested before the pick, so the right option lights up whether or not it was the one chosen.
    if (option.id == word.id)
        return OptionState::Correct;
    if (option.id == *m_selected)
        return OptionState::Wrong;
    return OptionState::Idle;
}

bool QuizRules::answer(const GameWord &option, const GameWord &word)
{
    if (m_selected || finished() || m_questions.isEmpty())
        return false;
    m_selected = option.id;
    const bool correct = option.id == word.id;
    reporter().reportAnswer(word.id, correct);
    tally(correct);
    Q_EMIT changed();
    return true;
}

void QuizRules::advance()
{
    // Without a pick there is nothing to leave, so a repeated call can't skip a question.
    if (!m_selected)
        return;
    m_selected.reset();
    setIndex(index() + 1);
    Q_EMIT changed();
}

void QuizRules::restart(const QList<words::Word> &storeWords)
{
    reporter().clearReported();
    // Must come before buildQuestions(), which reads the model's words.
    model().buildGameWords(storeWords);
    m_selected.reset();
    setStreak(0);
    setScore(0);
    setIndex(0);
    buildQuestions();
}

} // namespace vesk::games
