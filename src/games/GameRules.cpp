/*
 * Keeps the score and index behind the games and ties them to cues: a changed score signals
 * success and a changed index nudges the fox, while setting the same value does nothing.
 */
#include "games/GameRules.h"

#include "platform/Feedback.h"
#include "ui/fox/FoxReaction.h"

namespace vesk::games {

GameRules::GameRules(RulesServices services, QObject *parent) : QObject(parent), m_services(services) {}

void GameRules::setScore(int score)
{
    if (score == m_score)
        return;
    m_score = score;
    if (m_services.feedback)
        m_services.feedback->success();
}

void GameRules::tally(bool correct)
{
    if (correct) {
        setStreak(m_streak + 1);
        setScore(m_score + 1);
    } else {
        // A wrong answer ends the streak but leaves the score, so no success cue follows.
        setStreak(0);
    }
}

void GameRules::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    nudgeFox();
}

void GameRules::nudgeFox()
{
    if (m_services.fox)
        m_services.fox->react(vesk::ui::FoxMood::Wave, vesk::ui::FoxMood::Thinking, nudgeSeconds);
}

void GameRules::errorCue()
{
    if (m_services.feedback)
        m_services.feedback->error();
}

} // namespace vesk::games
