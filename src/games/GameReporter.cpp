/*
 * Lets the first answer per word through to the fox and the practice post. The word's id is stored
 * before either happens, so a repeat has no effect even if its verdict differs.
 */
#include "games/GameReporter.h"

#include "core/fox/FoxReactionPort.h"
#include "words/PracticeReporter.h"

namespace vesk::games {

GameReporter::GameReporter(QString exercise, words::PracticeReporter *practice, FoxReactionPort &fox)
    : m_exercise(std::move(exercise)), m_practice(practice), m_fox(fox)
{
}

void GameReporter::reportAnswer(const QString &wordId, bool correct)
{
    if (m_reported.contains(wordId))
        return;
    m_reported.insert(wordId);
    m_fox.react(correct ? FoxMood::Happy : FoxMood::Sad, FoxMood::Idle, settleSeconds);
    words::PracticeBody body;
    body.exercise = m_exercise;
    body.outcome = correct ? QStringLiteral("correct") : QStringLiteral("wrong");
    // Without a practice reporter the word still counts as reported.
    if (m_practice)
        m_practice->report(wordId, body, {});
}

} // namespace vesk::games
