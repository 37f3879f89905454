#pragma once

#include "games/GameRules.h"

#include <optional>

// Fill the blank: up to ten of the learner's example sentences with the word blanked; the
// learner types the word. One answer per sentence; the verdict shows, then the next follows.
namespace vesk::games {

class FillBlankRules : public GameRules
{
    Q_OBJECT
public:
    using GameRules::GameRules;

    enum class Result { Idle, Correct, Wrong };

    static constexpr int wordCount = 50;
    static constexpr int sentenceCount = 10;
    static constexpr Millis advanceDelay{1100};

    // Up to ten of the game words that have a gapped example, in random order.
    void chooseSentences();
    const QList<GameWord> &sentences() const { return m_sentences; }
    bool finished() const { return !m_sentences.isEmpty() && index() >= int(m_sentences.size()); }
    Result result() const { return m_result; }
    std::optional<GameWord> current() const;

    // The typed answer for the sentence on show; false (nothing changes) for a blank answer or
    // while a verdict shows. The caller runs advance() after the pause.
    bool check(const QString &typed);
    void advance();

    // The sentence around the blank: the text before and the text after it.
    static std::pair<QString, QString> pieces(const QString &example);

private:
    QList<GameWord> m_sentences;
    Result m_result = Result::Idle;
};

} // namespace vesk::games
