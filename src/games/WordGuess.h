#pragma once

#include "games/GameRules.h"

#include <QHash>
#include <QStringList>

// Word guess: up to five of the learner's single English words (3 to 8 ASCII letters); for each
// the short meaning shows and the learner has six tries, typed on the on-screen keys. Letters
// are marked right, elsewhere in the word, or absent; after three misses the first letter shows.
namespace vesk::games {

enum class LetterState { Unused, Absent, Present, Correct };

class WordGuessRules : public GameRules
{
    Q_OBJECT
public:
    using GameRules::GameRules;

    static constexpr int wordCount = 40;
    static constexpr int poolSize = 5;
    static constexpr int tries = 6;
    static constexpr int hintAfter = 3;
    static inline const QStringList keyboardRows{QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"),
                                                 QStringLiteral("zxcvbnm")};

    // Marks each letter of `guess` against `answer` (both lower-cased): exact places first, then
    // the leftmost other occurrences, each answer letter used at most once.
    static QList<LetterState> scoreGuess(const QString &guess, const QString &answer);
    // Whether a word can be played: 3 to 8 letters, all of them A to Z.
    static bool fitsPool(const QString &word);

    void drawPool();
    const QList<GameWord> &pool() const { return m_pool; }
    bool finished() const { return index() >= int(m_pool.size()); }
    bool inPlay() const { return !m_pool.isEmpty() && index() < int(m_pool.size()); }
    // The word in play, lower-cased ("" when none).
    QString hiddenWord() const;
    const GameWord &currentWord() const { return m_pool.at(index()); }
    const QStringList &guesses() const { return m_guesses; }
    const QString &current() const { return m_current; }
    int shake() const { return m_shake; }
    // Whether the last Enter was refused for too few letters: until the next letter, deletion
    // or word.
    bool refusedShort() const { return m_refusedShort; }
    bool solved() const;
    bool over() const { return solved() || m_guesses.size() >= tries; }
    bool showsHint() const;
    QHash<QChar, LetterState> keyboardStates() const;

    // The keys do nothing unless a word is in play and not over.
    void typeLetter(QChar letter);
    void deleteLetter();
    // A guess of the wrong length is refused: the row shakes, the error cue plays and
    // refusedShort() holds.
    void submit();
    void nextWord();
    void restart(const QList<words::Word> &storeWords);

private:
    bool acceptsKeys() const { return inPlay() && !over(); }

    QList<GameWord> m_pool;
    QStringList m_guesses;
    QString m_current;
    int m_shake = 0;
    bool m_refusedShort = false;
};

} // namespace vesk::games
