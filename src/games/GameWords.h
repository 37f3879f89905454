#pragma once

#include "core/fox/FoxMood.h"
#include "words/Word.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>

#include <optional>

// The words a game plays with, drawn from the learner's list: new and learning words first,
// then learned ones, never postponed ones or words without a translation.
namespace vesk {
namespace words {
class WordsStore;
}
}

namespace vesk::games {

struct GameWord
{
    QString id;
    QString word;                // the English word or phrase as stored
    QString translation;         // the primary translation
    std::optional<QString> note; // the note found in the translation, if any
    QString example;             // the example with the word blanked ("___"), or ""

    bool operator==(const GameWord &) const = default;
};

size_t qHash(const GameWord &word, size_t seed = 0);

// The blank that stands for the word in a gapped sentence.
inline const QString kBlank = QStringLiteral("___");

// The game words of one game screen: built once from the store (loading it first if needed),
// rebuilt on demand when the learner plays again.
class GameWordsModel : public QObject
{
    Q_OBJECT
public:
    explicit GameWordsModel(int count, QRandomGenerator *random = nullptr, QObject *parent = nullptr);

    const QList<GameWord> &words() const { return m_words; }
    bool loaded() const { return m_loaded; }
    // The list could not be fetched and the store holds no words: nothing to play with, and
    // the learner can only try again.
    bool loadFailed() const { return m_loadFailed; }
    int count() const { return m_count; }
    QRandomGenerator &random() const { return *m_random; }

    // Loads the store without forcing and builds the words, once: later calls return at once.
    // Builds from whatever the store holds when the load fails.
    static QCoro::Task<> loadGameWords(QPointer<GameWordsModel> model, QPointer<words::WordsStore> store);
    // After a failed load: asks the store again (a spinner shows meanwhile) and builds anew.
    static QCoro::Task<> retryLoad(QPointer<GameWordsModel> model, QPointer<words::WordsStore> store);
    // A fresh choice of up to count() words from `words`.
    void buildGameWords(const QList<words::Word> &words);
    // The learner's list the words were last chosen from (other options come from it too).
    const QList<words::Word> &list() const { return m_list; }

Q_SIGNALS:
    void wordsChanged();
    void loadedChanged(bool loaded);

private:
    void setLoaded(bool loaded, bool failed);

    int m_count;
    QRandomGenerator *m_random;
    QList<GameWord> m_words;
    QList<words::Word> m_list;
    bool m_loaded = false;
    bool m_loadFailed = false;
};

// Shuffles a list in place (uniformly).
template<typename T>
void shuffle(QList<T> &list, QRandomGenerator &random)
{
    for (qsizetype i = list.size() - 1; i > 0; --i)
        list.swapItemsAt(i, qsizetype(random.bounded(quint32(i + 1))));
}

// Up to `n` other game words (any with the target's id left out), shuffled.
QList<GameWord> pickDistractors(const QList<GameWord> &words, const GameWord &target, int n, QRandomGenerator &random);

// What a game shows of a word as its option text.
enum class ShownText { Word, Translation };
// The target and up to `distractors` other words, drawn like pickDistractors from the game's
// `words`, and from the rest of the learner's `list` when those show too few different texts.
// No two options show the same text (trimmed, lower-cased, NFC) and no distractor shares the
// target's word or translation, so a pick that looks right is never the "wrong" one. The target
// comes first in the result, followed by the distractors; the caller shuffles.
QList<GameWord> pickOptions(const QList<GameWord> &words, const GameWord &target, int distractors, ShownText shown,
                            QRandomGenerator &random, const QList<words::Word> &list);

// The word's example with the word (and the word characters that follow it, so "Running" for
// "run") replaced by the blank; "" when there is no example or the word is not found in it.
QString clozeExample(const words::Word &word);

// The end screen's fox for `score` right answers of `n`: happy from 70 %, idle from 40 %, else
// sad (integer arithmetic).
FoxMood endMood(int score, int n);

// A typed answer against the expected word: both trimmed of spaces and tabs, lower-cased and
// brought to NFC, then compared character for character. A blank guess is no answer (nullopt).
std::optional<bool> checkTypedAnswer(const QString &typed, const QString &expected);

} // namespace vesk::games
