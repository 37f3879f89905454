#pragma once

#include "games/GameKind.h"
#include "games/ui/GameView.h"
#include "ui/HoverButton.h"
#include "ui/Theme.h"

#include <QList>
#include <QScrollArea>

#include <array>

class QGridLayout;
class QKeyEvent;

// The Games tab: a header and a grid of eight painted cards, one per game. Clicking a card (or
// Space or Enter on it) opens that game.
namespace vesk::games::ui {

// The colours of a game's card: its gradient's start (top-leading) and end (bottom-trailing).
std::array<vesk::ui::ColorToken, 2> cardGradient(GameKind kind);

class GameCard : public vesk::ui::HoverButton
{
    Q_OBJECT
public:
    explicit GameCard(GameKind kind, QWidget *parent = nullptr);
    GameKind kind() const { return m_kind; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int height = 300;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    GameKind m_kind;
};

class GamesView : public QScrollArea
{
    Q_OBJECT
public:
    explicit GamesView(QWidget *parent = nullptr);

    QList<GameCard *> cards() const { return m_cards; }
    int columns() const { return m_columns; }

Q_SIGNALS:
    void openGame(vesk::games::GameKind kind);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Tab scrolls the card it reaches into view; a focus that merely moves on because the hub is
    // hidden (a game opening over it) leaves the list where it stands.
    bool focusNextPrevChild(bool next) override;
    // A card that gets the focus by Tab from outside the hub (the focus chain wrapping round from
    // the window's last control) is scrolled into view as well.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void arrange();
    // The arrows move the focus through the grid as it is laid out: Up and Down to the card above
    // or below, Left and Right to the card before or after in reading order (Right on a row's last
    // card goes to the next row's first, Left on a row's first card to the row above's last). The
    // first card holds it against Left, the last against Right, the top row against Up and the
    // bottom row against Down. True when `event` was one of them.
    bool moveByArrow(QWidget *card, const QKeyEvent *event);

    QWidget *m_grid;
    QGridLayout *m_layout;
    QList<GameCard *> m_cards;
    int m_columns = 0;
};

// The tab's stack: the hub, with each game pushed over it with the back toolbar and its title.
QWidget *makeGamesTab(GameContext context, QWidget *parent = nullptr);

} // namespace vesk::games::ui
