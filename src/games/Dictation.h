#pragma once

#include "games/GameRules.h"

#include <optional>

// Dictation: each word is spoken and the learner types it, as many tries as it takes; a word
// typed right at the first try scores. After two misses the answer can be shown.
namespace vesk::games {

class DictationRules : public GameRules
{
    Q_OBJECT
public:
    using GameRules::GameRules;

    enum class Check { Ignored, Wrong, Right };

    static constexpr int wordCount = 10;
    static constexpr Millis advanceDelay{1100};
    static constexpr int revealAfter = 2;

    bool finished() const { return !model().words().isEmpty() && index() >= int(model().words().size()); }
    std::optional<GameWord> current() const;
    int mistakes() const { return m_mistakes; }
    bool solved() const { return m_solved; }
    bool wrongMark() const { return m_wrongMark; }
    bool canReveal() const { return m_mistakes >= revealAfter && !m_solved; }

    // A blank answer, or one while the word is settled, is ignored. A wrong one counts a mistake
    // and sets the wrong mark (the caller empties the field); a right one settles the word and
    // the caller runs advance() after the pause.
    Check check(const QString &typed);
    // "Show answer": settles the word without a point or a report.
    bool reveal();
    // The learner edited the field.
    void edited();
    void advance();
    void restart(const QList<words::Word> &storeWords);

private:
    int m_mistakes = 0;
    bool m_solved = false;
    bool m_wrongMark = false;
};

} // namespace vesk::games
