#pragma once

#include "games/GameRules.h"

// Flashcards: one card at a time, front the word, back the translation; the learner says
// whether they knew it and the next card follows at once. The deck starts over after the last
// card; a word is reported only the first time it is answered.
namespace vesk::games {

class FlashcardRules : public GameRules
{
    Q_OBJECT
public:
    using GameRules::GameRules;

    static constexpr int wordCount = 10;

    int cardCount() const { return int(model().words().size()); }
    // The card on show and its number (1 … n, then 1 again).
    GameWord current() const;
    int cardNumber() const;
    int known() const { return m_known; }
    bool flipped() const { return m_flipped; }

    void flip();
    // "Got it" (true) or "Didn't know" (false), flipped or not.
    void answer(bool knew);

    // The back's example: the gapped sentence with the word itself in the blank.
    static QString backExample(const GameWord &card);
    // The back's translation size: 44 px below 15 characters as the learner sees them, else 28.
    static int translationPixelSize(const QString &translation);

private:
    int m_known = 0;
    bool m_flipped = false;
};

} // namespace vesk::games
