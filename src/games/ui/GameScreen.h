#pragma once

#include "games/GameKind.h"
#include "games/ui/GameView.h"
#include "ui/Sheets.h"

#include <QWidget>

// The screen of one game: the coach fox (80 px) over a new game. Each time it appears the fox
// waves and settles to thinking; the game itself starts on the first appearance only.
namespace vesk::ui {
class FoxCoach;
}

namespace vesk::games::ui {

// The view of a game kind.
QWidget *makeGameView(GameKind kind, const GameContext &context);

class GameScreen : public QWidget, public vesk::ui::NavPage
{
    Q_OBJECT
public:
    GameScreen(GameKind kind, GameContext context, QWidget *parent = nullptr);

    GameKind kind() const { return m_kind; }
    QWidget *game() const { return m_game; }
    vesk::ui::FoxCoach *coach() const { return m_coach; }

    void appeared() override;
    void disappeared() override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GameKind m_kind;
    GameContext m_context;
    vesk::ui::FoxCoach *m_coach;
    QWidget *m_game;
};

} // namespace vesk::games::ui

Q_DECLARE_METATYPE(vesk::games::GameKind)
