#include "games/GameReporter.h"

#include "ui/fox/FoxReaction.h"
#include "words/WordsAPI.h"
#include "words/WordsStore.h"

#include <QCoroTask>

namespace vesk::games {

namespace {

QCoro::Task<> postPractice(QString wordId, PracticeBody body, QPointer<WordsStore> store, APIClient *client)
{
    try {
        const PracticeResult result = co_await WordsAPI::practice(
            wordId, std::move(body), client ? *client : APIClient::shared());
        // A reply about another word is not ours to apply.
        if (store && result.word.id == wordId)
            store->replace(result.word);
    } catch (...) {
        // Practice answers are fire-and-forget: the game goes on as if it had been taken.
    }
}

} // namespace

GameReporter::GameReporter(QString exercise, WordsStore *store, ui::FoxReaction &fox, APIClient *client)
    : m_exercise(std::move(exercise)), m_store(store), m_fox(fox), m_client(client)
{
}

void GameReporter::reportAnswer(const QString &wordId, bool correct)
{
    if (m_reported.contains(wordId))
        return;
    m_reported.insert(wordId);
    m_fox.react(correct ? ui::FoxMood::Happy : ui::FoxMood::Sad, ui::FoxMood::Idle, settleSeconds);
    PracticeBody body;
    body.exercise = m_exercise;
    body.outcome = correct ? QStringLiteral("correct") : QStringLiteral("wrong");
    postPractice(wordId, std::move(body), m_store, m_client);
}

} // namespace vesk::games
