/*
 * Maps a game kind to its widget and stacks that widget under the coach fox. On each appearance
 * the screen sets the fox's mood, then starts the game, tells it that it has appeared and offers
 * it the focus, in that order. These calls reach the game through a cast to GameView, so a widget
 * of another type would only be shown.
 */
#include "games/ui/GameScreen.h"

#include "games/GameRules.h"
#include "games/ui/DictationGame.h"
#include "games/ui/FillBlankGame.h"
#include "games/ui/FlashcardGame.h"
#include "games/ui/QuizGame.h"
#include "games/ui/TapWordGame.h"
#include "games/ui/TimerChallengeGame.h"
#include "games/ui/WordGuessGame.h"
#include "games/ui/WordMatchGame.h"
#include "ui/Theme.h"
#include "ui/ThemedWidget.h"
#include "ui/fox/FoxCoach.h"
#include "ui/fox/FoxReaction.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vesk::games::ui {

QWidget *makeGameView(GameKind kind, const GameContext &context)
{
    switch (kind) {
    case GameKind::Flashcards: return new FlashcardGame(context);
    case GameKind::Quiz: return new QuizGame(context);
    case GameKind::WordMatch: return new WordMatchGame(context);
    case GameKind::FillBlank: return new FillBlankGame(context);
    case GameKind::TapWord: return new TapWordGame(context);
    case GameKind::TimerChallenge: return new TimerChallengeGame(context);
    case GameKind::WordGuess: return new WordGuessGame(context);
    case GameKind::Dictation: return new DictationGame(context);
    }
    // Reached by a value that has no case above, so the caller gets a widget and not null.
    return new FlashcardGame(context);
}

// `context.fox` is dereferenced here and must not be null. GameContext holds bare pointers, so the
// services behind them must outlive the screen.
GameScreen::GameScreen(GameKind kind, GameContext context, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_context(context)
    , m_coach(new vesk::ui::FoxCoach(80, *context.fox, this))
    , m_game(makeGameView(kind, context))
{
    setObjectName(QStringLiteral("GameScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_coach);
    m_game->setParent(this);
    // The stretch gives the game all the height the fox leaves.
    column->addWidget(m_game, 1);
    vesk::ui::repaintOnThemeChange(this);
}

void GameScreen::appeared()
{
    m_context.fox->react(vesk::FoxMood::Wave, vesk::FoxMood::Thinking, GameRules::nudgeSeconds);
    if (auto *game = qobject_cast<GameView *>(m_game)) {
        game->start();
        game->appeared();
        // Comes last, since start() and appeared() can put up other content.
        game->takeFocus();
    }
}

void GameScreen::disappeared()
{
    if (auto *game = qobject_cast<GameView *>(m_game))
        game->disappeared();
}

void GameScreen::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), vesk::ui::Theme::background());
}

} // namespace vesk::games::ui
