/*
 * Shows word cards that the learner turns over and marks as known or not. The page is built once
 * and then reused: button and card clicks go straight to the rules, and their changed signal makes
 * refresh() copy the new state into the widgets. Only a gate drops the card, after which the next
 * render() that passes the gate builds a new page.
 */
#include "games/ui/FlashcardGame.h"

#include "games/ui/FlipCard.h"
#include "games/ui/GameParts.h"
#include "ui/Buttons.h"
#include "ui/GameGate.h"
#include "ui/GameHeader.h"
#include "ui/Labels.h"
#include "ui/ProgressStrip.h"
#include "ui/StreakCounter.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>

namespace vesk::games::ui {

FlashcardGame::FlashcardGame(GameContext context, QWidget *parent)
    : GameView(context, FlashcardRules::wordCount, QStringLiteral("recognition"), parent)
    , m_rules(new FlashcardRules(rulesServices(), this))
{
    setObjectName(QStringLiteral("FlashcardGame"));
    connect(m_rules, &GameRules::changed, this, &FlashcardGame::refresh);
}

QWidget *FlashcardGame::focusTarget() const
{
    // The card: Space or Enter turns it (not one that a gate is replacing).
    return m_card && content() && content()->isAncestorOf(m_card) ? m_card : nullptr;
}

void FlashcardGame::render()
{
    if (gateIfNeeded(vesk::ui::GameGate::minimumWords)) {
        // Forgetting the card makes refresh() do nothing behind the gate, and tells a later
        // render() to build again.
        m_card = nullptr;
        return;
    }
    if (!m_card)
        build();
    refresh();
}

QLabel *FlashcardGame::positionText() const
{
    return m_header ? m_header->position() : nullptr;
}

void FlashcardGame::build()
{
    GamePage page = makeGamePage(false);
    m_header = new vesk::ui::GameHeader({.positionPrefix = QStringLiteral("Card "), .streak = 0}, page.page);
    m_streak = m_header->streak();
    page.column->addWidget(m_header);

    m_card = new FlipCard(page.page);
    connect(m_card, &QAbstractButton::clicked, m_rules, &FlashcardRules::flip);
    page.column->addWidget(m_card, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *didnt = new vesk::ui::SecondaryButton(QStringLiteral("\u2715  Didn't know"), page.page);
    didnt->setObjectName(QStringLiteral("didntKnow"));
    auto *knew = new vesk::ui::PrimaryButton(QStringLiteral("\u2713  Got it"), page.page, vesk::ui::ColorToken::Success);
    knew->setObjectName(QStringLiteral("gotIt"));
    connect(didnt, &QAbstractButton::clicked, m_rules, [this] { m_rules->answer(false); });
    connect(knew, &QAbstractButton::clicked, m_rules, [this] { m_rules->answer(true); });
    buttons->addWidget(didnt);
    buttons->addWidget(knew);
    page.column->addLayout(buttons);
    m_didntKnow = didnt;
    m_knew = knew;

    m_known = vesk::ui::themedLabel(QString(), 12, QFont::Normal, vesk::ui::ColorToken::TextSecondary, page.page);
    m_known->setObjectName(QStringLiteral("known"));
    m_known->setAlignment(Qt::AlignHCenter);
    page.column->addWidget(m_known);
    // The next refresh() then loads the current card as if none had been shown, without pulling
    // the keyboard focus to it.
    m_shownIndex = -1;
    setContent(page.page);
}

void FlashcardGame::refresh()
{
    if (!m_card)
        return;
    const int n = m_rules->cardCount();
    m_header->setPosition(m_rules->cardNumber(), n);
    m_streak->setStreak(m_rules->streak());
    m_known->setText(QStringLiteral("Known: %1 / %2").arg(m_rules->known()).arg(n));
    // Flips and answers both arrive as the same changed signal, so the index tells them apart:
    // only a new index loads a card. Calling setCard() on a flip would put the card back to its
    // front at once.
    if (m_shownIndex != m_rules->index()) {
        const bool next = m_shownIndex >= 0;
        m_shownIndex = m_rules->index();
        m_card->setCard(m_rules->current());
        // After a verdict the keyboard goes back to the card: Space turns the next card, never
        // gives it a verdict unseen.
        if (next)
            takeFocus();
    }
    // Comes after setCard(), which resets the card to the front; the call does nothing if the side
    // is already right.
    m_card->setFlipped(m_rules->flipped());
}

} // namespace vesk::games::ui
