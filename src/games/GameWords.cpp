/*
 * Picks a game's words from the learner's list and supplies what games do with them: answer
 * options, gapped examples, a typed-answer check and the closing mood. Loading awaits the store,
 * then buildGameWords() chooses up to count() words and also keeps the whole list, which callers
 * hand to pickOptions() as a reserve when the game's own words can't fill a question. The
 * functions outside the model take their words and random generator as arguments, so the same
 * input and generator state give the same picks.
 */
#include "games/GameWords.h"

#include "core/text/Text.h"
#include "words/TranslationVariants.h"
#include "words/WordsStore.h"

#include <QSet>

namespace vesk::games {

size_t qHash(const GameWord &w, size_t seed)
{
    // The note's presence is hashed beside its text because operator== tells an absent note from
    // an empty one, while value_or() maps both to the same string.
    return qHashMulti(seed, w.id, w.word, w.translation, w.note.value_or(QString()), w.note.has_value(), w.example);
}

namespace {

GameWord gameWordOf(const words::Word &w)
{
    const words::TranslationVariants variants = words::translationVariants(w.translation);
    return GameWord{w.id, w.word, variants.primary, variants.note, clozeExample(w)};
}

} // namespace

// A generator passed in is not owned and must outlive the model; with null the global one is used.
GameWordsModel::GameWordsModel(int count, QRandomGenerator *random, QObject *parent)
    : QObject(parent), m_count(count), m_random(random ? random : QRandomGenerator::global())
{
}

void GameWordsModel::setLoaded(bool loaded, bool failed)
{
    // Stored before the signal goes out, so a slot on loadedChanged() already reads the matching
    // loadFailed().
    m_loadFailed = failed;
    if (loaded == m_loaded)
        return;
    m_loaded = loaded;
    Q_EMIT loadedChanged(loaded);
}

// The pointers are taken by value so that they live in the coroutine's frame; either object may be
// destroyed while the load is suspended.
QCoro::Task<> GameWordsModel::loadGameWords(QPointer<GameWordsModel> model, QPointer<words::WordsStore> store)
{
    if (!model || model->m_loaded || !store)
        co_return;
    co_await store->load(false);
    // Checked again after the wait: the model may be gone, or another load started meanwhile may
    // have built the words first.
    if (!model || model->m_loaded)
        co_return;
    const QList<words::Word> words = store ? store->words() : QList<words::Word>{};
    model->buildGameWords(words);
    // A failed load counts as failed only with an empty list; words the store still holds are
    // enough to play with.
    model->setLoaded(true, store && store->loadFailed() && words.isEmpty());
}

QCoro::Task<> GameWordsModel::retryLoad(QPointer<GameWordsModel> model, QPointer<words::WordsStore> store)
{
    if (!model || !store)
        co_return;
    // loadGameWords() returns at once on a loaded model, so the flag has to drop first.
    model->setLoaded(false, false);
    co_await loadGameWords(model, store);
}

void GameWordsModel::buildGameWords(const QList<words::Word> &words)
{
    // Pointers into `words` avoid copying each word; they hold only while that list stays
    // unchanged, that is, for this call.
    QList<const words::Word *> fresh;
    QList<const words::Word *> learned;
    for (const words::Word &w : words) {
        // An empty translation leaves the word out; one of spaces only is still a translation.
        if (w.translation.isEmpty())
            continue;
        if (w.status == words::WordStatus::New || w.status == words::WordStatus::Learning)
            fresh.append(&w);
        else if (w.status == words::WordStatus::Learned)
            learned.append(&w);
    }
    shuffle(fresh, *m_random);
    shuffle(learned, *m_random);
    // Each group is shuffled on its own before joining, so learned words only fill what is left:
    // with a count of 10, 7 fresh and 20 learned words give all 7 fresh and 3 learned.
    fresh.append(learned);

    QList<GameWord> built;
    for (const words::Word *w : fresh) {
        if (built.size() >= m_count)
            break;
        built.append(gameWordOf(*w));
    }
    // Kept even when the chosen words come out the same, since options are also drawn from the
    // list and other words in it may have changed.
    m_list = words;
    if (built == m_words)
        return;
    m_words = std::move(built);
    Q_EMIT wordsChanged();
}

QList<GameWord> pickDistractors(const QList<GameWord> &words, const GameWord &target, int n, QRandomGenerator &random)
{
    QList<GameWord> others;
    for (const GameWord &w : words)
        if (w.id != target.id)
            others.append(w);
    shuffle(others, random);
    // The qMax() turns a negative `n` into an empty result instead of a negative size.
    if (others.size() > n)
        others.resize(qMax(0, n));
    return others;
}

QList<GameWord> pickOptions(const QList<GameWord> &words, const GameWord &target, int distractors, ShownText shown,
                            QRandomGenerator &random, const QList<words::Word> &list)
{
    const auto shownKey = [shown](const GameWord &w) {
        return text::comparisonKey(shown == ShownText::Word ? w.word : w.translation);
    };
    const QString targetWord = text::comparisonKey(target.word);
    const QString targetTranslation = text::comparisonKey(target.translation);
    QList<GameWord> options{target};
    // Starts with the target's own text, so no distractor can repeat it.
    QSet<QString> seen{shownKey(target)};
    const auto offer = [&](const GameWord &w) {
        // A word with the target's word or translation would be a second right answer.
        if (w.id == target.id || text::comparisonKey(w.word) == targetWord
            || text::comparisonKey(w.translation) == targetTranslation)
            return;
        if (const QString k = shownKey(w); !seen.contains(k)) {
            seen.insert(k);
            options.append(w);
        }
    };
    // Asking for as many words as the game has means none is cut off: words refused by offer()
    // must not use up the places of later ones.
    for (const GameWord &w : pickDistractors(words, target, int(words.size()), random)) {
        // `options` includes the target, so with 3 distractors the limit is reached at 4 entries.
        if (options.size() > distractors)
            return options;
        offer(w);
    }
    // Too few different texts among the game's words: the learner's other words fill in.
    QSet<QString> inGame;
    for (const GameWord &w : words)
        inGame.insert(w.id);
    // Indexes are shuffled rather than words, so gameWordOf(), with its pattern search, runs only
    // for the words really tried.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (!list.at(i).translation.isEmpty() && !inGame.contains(list.at(i).id))
            order.append(i);
    shuffle(order, random);
    for (const qsizetype i : order) {
        if (options.size() > distractors)
            break;
        offer(gameWordOf(list.at(i)));
    }
    return options;
}

QString clozeExample(const words::Word &word)
{
    if (!word.example || word.example->isEmpty() || word.word.isEmpty())
        return {};
    // The word, then the word characters that follow it (combining marks included, so an
    // accented letter written in two code points stays inside the blank).
    const QRegularExpression pattern = text::regex(
        QStringLiteral("\\b") + QRegularExpression::escape(word.word) + QStringLiteral("[\\w\\p{M}]*"),
        QRegularExpression::CaseInsensitiveOption);
    if (!pattern.isValid())
        return {};
    const QRegularExpressionMatch match = pattern.match(*word.example);
    if (!match.hasMatch())
        return {};
    QString out = *word.example;
    // Only the first match is blanked: "run" turns "Running is fun, so run" into "___ is fun, so
    // run".
    out.replace(match.capturedStart(), match.capturedLength(), kBlank);
    return out;
}

FoxMood endMood(int score, int n)
{
    // Multiplying by 10 avoids fractions: 7 of 10 is Happy, 4 of 10 Idle, 3 of 10 Sad. With `n`
    // and `score` both 0 the result is Happy.
    if (10 * score >= 7 * n)
        return FoxMood::Happy;
    if (10 * score >= 4 * n)
        return FoxMood::Idle;
    return FoxMood::Sad;
}

std::optional<bool> checkTypedAnswer(const QString &typed, const QString &expected)
{
    const QString guess = text::trimmedWhitespace(typed);
    if (guess.isEmpty())
        return std::nullopt;
    // Compared in NFC: an accent typed apart from its letter is the same character.
    const auto form = QString::NormalizationForm_C;
    return guess.normalized(form).toLower() == text::trimmedWhitespace(expected).normalized(form).toLower();
}

} // namespace vesk::games
