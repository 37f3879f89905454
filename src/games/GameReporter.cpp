#include "games/GameReporter.h"

#include "ui/fox/FoxReaction.h"
#include "words/PracticeReporter.h"

namespace vesk::games {

GameReporter::GameReporter(QString exercise, words::PracticeReporter *practice, ui::FoxReaction &fox)
    : m_exercise(std::move(exercise)), m_practice(practice), m_fox(fox)
{
}

void GameReporter::reportAnswer(const QString &wordId, bool correct)
{
    if (m_reported.contains(wordId))
        return;
    m_reported.insert(wordId);
    m_fox.react(correct ? ui::FoxMood::Happy : ui::FoxMood::Sad, ui::FoxMood::Idle, settleSeconds);
    words::PracticeBody body;
    body.exercise = m_exercise;
    body.outcome = correct ? QStringLiteral("correct") : QStringLiteral("wrong");
    if (m_practice)
        m_practice->report(wordId, body, {});
}

} // namespace vesk::games
