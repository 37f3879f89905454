/*
 * Declares the card screen, whose widgets are kept across cards instead of being rebuilt for each.
 * A null m_card marks that no page is in use, and render() and refresh() both go by it.
 */
#pragma once

#include "games/Flashcards.h"
#include "games/ui/GameView.h"

class QAbstractButton;
class QLabel;

namespace vesk::ui {
class GameHeader;
class StreakCounter;
}

namespace vesk::games::ui {

class FlipCard;

class FlashcardGame : public GameView
{
    Q_OBJECT
public:
    explicit FlashcardGame(GameContext context, QWidget *parent = nullptr);

    FlashcardRules &rules() const { return *m_rules; }
    FlipCard *card() const { return m_card; }
    QAbstractButton *knewButton() const { return m_knew; }
    QAbstractButton *didntKnowButton() const { return m_didntKnow; }
    QLabel *positionText() const;
    QLabel *knownText() const { return m_known; }

    void render() override;

protected:
    QWidget *focusTarget() const override;

private:
    void build();
    void refresh();

    FlashcardRules *m_rules;
    vesk::ui::GameHeader *m_header = nullptr;
    vesk::ui::StreakCounter *m_streak = nullptr;
    FlipCard *m_card = nullptr;
    QAbstractButton *m_knew = nullptr;
    QAbstractButton *m_didntKnow = nullptr;
    QLabel *m_known = nullptr;
    // Index of the card on show. The -1 set for a new page makes the first refresh() load a card
    // but leave the focus where it is.
    int m_shownIndex = -1;
};

} // namespace vesk::games::ui
