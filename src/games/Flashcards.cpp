/*
 * Cycles through the deck with an index that only grows here; the card on show is the index modulo
 * the card count. With 10 cards, index 10 shows card 1 again.
 */
#include "games/Flashcards.h"

#include "core/text/Text.h"
#include "games/GameReporter.h"

namespace vesk::games {

GameWord FlashcardRules::current() const
{
    const int n = cardCount();
    return n > 0 ? model().words().at(index() % n) : GameWord{};
}

int FlashcardRules::cardNumber() const
{
    const int n = cardCount();
    return n > 0 ? index() % n + 1 : 0;
}

void FlashcardRules::flip()
{
    m_flipped = !m_flipped;
    Q_EMIT changed();
}

void FlashcardRules::answer(bool knew)
{
    if (cardCount() == 0)
        return;
    // Must run before the index moves, since current() depends on it. Later laps still change the
    // streak and known count, though the reporter ignores repeats.
    reporter().reportAnswer(current().id, knew);
    if (knew) {
        setStreak(streak() + 1);
        ++m_known;
    } else {
        setStreak(0);
    }
    m_flipped = false;
    setIndex(index() + 1);
    Q_EMIT changed();
}

QString FlashcardRules::backExample(const GameWord &card)
{
    QString out = card.example;
    return out.replace(kBlank, card.word);
}

int FlashcardRules::translationPixelSize(const QString &translation)
{
    return text::graphemeCount(translation) < 15 ? 44 : 28;
}

} // namespace vesk::games
