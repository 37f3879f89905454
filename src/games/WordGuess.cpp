/*
 * Runs a letter-guessing game over a small pool of plain words. Keys build up the current guess,
 * submit() moves it to the guesses and reports the word once it is solved or the tries run out,
 * and nextWord() moves on. Whether a word is solved, over or due a hint is worked out from the
 * stored guesses each time, so clearing them is what resets a word. The model's words must be
 * built before drawPool().
 */
#include "games/WordGuess.h"

#include "core/text/Text.h"
#include "games/GameReporter.h"

namespace vesk::games {

QList<LetterState> WordGuessRules::scoreGuess(const QString &guess, const QString &answer)
{
    const QString g = guess.toLower();
    const QString a = answer.toLower();
    QList<LetterState> result(g.size(), LetterState::Absent);
    QHash<QChar, int> remaining;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // Exact matches are left out of `remaining`, so they can't also mark a letter elsewhere.
        // For "poppy" against "apple" the third letter is Correct, the first p takes the one p
        // left and is Present, and the fourth is Absent.
        if (i < g.size() && g.at(i) == a.at(i))
            result[i] = LetterState::Correct;
        else
            ++remaining[a.at(i)];
    }
    for (qsizetype i = 0; i < g.size(); ++i) {
        if (result[i] == LetterState::Correct)
            continue;
        int &left = remaining[g.at(i)];
        if (left >= 1) {
            result[i] = LetterState::Present;
            --left;
        }
    }
    return result;
}

bool WordGuessRules::fitsPool(const QString &word)
{
    const int n = text::graphemeCount(word);
    // Comparing code units with graphemes turns away letters made of several units; with the ASCII
    // test below, each QChar is one letter, which the indexing in scoreGuess() relies on.
    if (n < 3 || n > 8 || word.size() != n)
        return false;
    for (QChar c : word)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

void WordGuessRules::drawPool()
{
    QList<GameWord> kept;
    for (const GameWord &w : model().words())
        if (fitsPool(w.word))
            kept.append(w);
    shuffle(kept, random());
    if (kept.size() > poolSize)
        kept.resize(poolSize);
    m_pool = kept;
    Q_EMIT changed();
}

QString WordGuessRules::hiddenWord() const
{
    return inPlay() ? m_pool.at(index()).word.toLower() : QString();
}

bool WordGuessRules::solved() const
{
    // Looking at the last guess is enough, since no key is accepted after a right one. Both sides
    // are lower case: typeLetter() lowers each letter.
    return inPlay() && !m_guesses.isEmpty() && m_guesses.last() == hiddenWord();
}

bool WordGuessRules::showsHint() const
{
    return inPlay() && !over() && m_guesses.size() >= hintAfter && m_guesses.size() < tries;
}

QHash<QChar, LetterState> WordGuessRules::keyboardStates() const
{
    QHash<QChar, LetterState> states;
    const QString answer = hiddenWord();
    for (const QString &guess : m_guesses) {
        const QList<LetterState> scored = scoreGuess(guess, answer);
        for (qsizetype i = 0; i < guess.size(); ++i) {
            const QChar c = guess.at(i);
            const auto it = states.constFind(c);
            // Relies on the order of LetterState, so a key only ever rises: once Correct, it stays
            // so when a later guess has the same letter Absent.
            if (it == states.constEnd() || *it < scored[i])
                states[c] = scored[i];
        }
    }
    return states;
}

void WordGuessRules::typeLetter(QChar letter)
{
    if (!acceptsKeys() || m_current.size() >= hiddenWord().size())
        return;
    m_current += letter.toLower();
    m_refusedShort = false;
    Q_EMIT changed();
}

void WordGuessRules::deleteLetter()
{
    if (!acceptsKeys() || m_current.isEmpty())
        return;
    m_current.chop(1);
    m_refusedShort = false;
    Q_EMIT changed();
}

void WordGuessRules::submit()
{
    if (!acceptsKeys())
        return;
    if (m_current.size() != hiddenWord().size()) {
        // A counter rather than a flag, so that each refusal in a row is a new value.
        ++m_shake;
        m_refusedShort = true;
        errorCue();
        Q_EMIT changed();
        return;
    }
    // Must precede solved(), which reads the last guess. A right sixth guess therefore counts as
    // solved, not as out of tries.
    m_guesses.append(m_current);
    m_current.clear();
    if (solved()) {
        setScore(score() + 1);
        reporter().reportAnswer(currentWord().id, true);
    } else if (m_guesses.size() >= tries) {
        reporter().reportAnswer(currentWord().id, false);
    }
    Q_EMIT changed();
}

void WordGuessRules::nextWord()
{
    if (!inPlay())
        return;
    m_guesses.clear();
    m_current.clear();
    m_refusedShort = false;
    // After the last word the index equals the pool's size: finished() holds and further calls do
    // nothing.
    setIndex(index() + 1);
    Q_EMIT changed();
}

void WordGuessRules::restart(const QList<words::Word> &storeWords)
{
    model().buildGameWords(storeWords);
    reporter().clearReported();
    drawPool();
    m_guesses.clear();
    m_current.clear();
    m_refusedShort = false;
    setScore(0);
    setIndex(0);
    Q_EMIT changed();
}

} // namespace vesk::games
