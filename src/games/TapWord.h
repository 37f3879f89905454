#pragma once

#include "games/Quiz.h"

// Tap the word: the translation is shown and the learner taps its English word among up to six
// chips. Played like the quiz, with five distractors and a shorter pause.
namespace vesk::games {

class TapWordRules : public QuizRules
{
    Q_OBJECT
public:
    explicit TapWordRules(RulesServices services, QObject *parent = nullptr)
        : QuizRules(services, distractors, ShownText::Word, parent)
    {
    }
    static constexpr int distractors = 5;
    static constexpr Millis advanceDelay{700};
};

} // namespace vesk::games
