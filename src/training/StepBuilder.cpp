/*
 * Turns a session's words into an ordered list of training steps: matching first, then choices,
 * then recalls into the native language, then recalls into English. One pass sorts the words into
 * these blocks by review stage and progress, noting positions, and the steps are made afterwards.
 * Matching and choices both draw extra words from the learner's whole list, through one lazily
 * filled cache of normalized keys that keeps duplicates out. All random draws come from the
 * caller's generator, so changing their order changes what a seeded run produces.
 */
#include "training/StepBuilder.h"

#include "core/text/Text.h"
#include "core/threads/FreedMemory.h"
#include "training/Shuffle.h"

#include <cmath>
#include <numeric>
#include <vector>

namespace vesk::training {
namespace {

// Progress 0 counts as new whatever the status says.
bool isNew(const words::Word &word)
{
    return word.status == words::WordStatus::New || word.progress == 0;
}

// Trimmed and lower-cased, so " Run" and "run" count as the same word.
QString wordKey(const words::Word &word)
{
    return text::trimmedWhitespaceAndNewlines(word.word).toLower();
}

// The keys of the learner's words, worked out the first time a word is drawn: a session draws
// only a few fillers and distractors per word, so most of a long list is never looked at.
class WordKeys
{
public:
    // Keeps a reference to the list, which must outlive this object and not change, since the keys
    // are stored by position. The vector gets its full size here and never grows, so references to
    // keys stay valid while others are worked out.
    explicit WordKeys(const QList<words::Word> &words) : m_words(words), m_keys(size_t(words.size())) {}

    const QList<words::Word> &words() const { return m_words; }
    const QString &primary(qsizetype i) { return keys(i).primary; }
    const QString &translationKey(qsizetype i) { return keys(i).translationKey; }
    const QString &wordKey(qsizetype i) { return keys(i).wordKey; }

private:
    struct Keys
    {
        bool ready = false;
        QString primary;
        QString translationKey;
        QString wordKey;
    };
    Keys &keys(qsizetype i)
    {
        Keys &k = m_keys[size_t(i)];
        if (!k.ready) {
            k.primary = stepTranslation(m_words[i]);
            k.translationKey = words::normalizeAnswer(k.primary);
            // Qualified because the member of the same name would otherwise hide the free
            // function.
            k.wordKey = training::wordKey(m_words[i]);
            k.ready = true;
        }
        return k;
    }

    const QList<words::Word> &m_words;
    std::vector<Keys> m_keys;
};

// Fills a chunk up to matchLimit with words drawn at random from the whole list. No filler may
// share a word or translation key with a pair already in, or a card would have two right partners.
// The chunk's own words are not checked against each other.
QList<words::Word> matchPairs(const QList<words::Word> &chunk, WordKeys &all, QRandomGenerator &rng)
{
    QSet<QString> usedWords;
    QSet<QString> usedTranslations;
    // Marking the chunk's words as used also keeps them from being drawn again as fillers, since
    // they may be in the whole list too.
    for (const words::Word &word : chunk) {
        usedWords.insert(wordKey(word));
        usedTranslations.insert(words::normalizeAnswer(stepTranslation(word)));
    }
    QList<words::Word> out = chunk;
    LazyShuffle order(all.words().size(), rng);
    // A short list may run out first, and then fewer pairs come back.
    while (out.size() < matchLimit && !order.atEnd()) {
        const qsizetype i = order.next();
        const QString &w = all.wordKey(i);
        const QString &t = all.translationKey(i);
        if (w.isEmpty() || t.isEmpty() || usedWords.contains(w) || usedTranslations.contains(t))
            continue;
        usedWords.insert(w);
        usedTranslations.insert(t);
        out.append(all.words()[i]);
    }
    // Mixes the fillers in with the chunk's words, which until now stand at the front.
    shuffle(out, rng);
    return out;
}

// Gives the answer and up to three wrong translations in random order. Keys are compared after
// normalizing, so a translation that differs from the answer only in what normalizing removes is
// never offered as a wrong one.
std::optional<QStringList> choiceOptions(const QString &answer, WordKeys &all, QRandomGenerator &rng)
{
    QSet<QString> seen{words::normalizeAnswer(answer)};
    QStringList options{answer};
    LazyShuffle order(all.words().size(), rng);
    while (options.size() < 4 && !order.atEnd()) {
        const qsizetype i = order.next();
        const QString &key = all.translationKey(i);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        options.append(all.primary(i));
    }
    // The answer alone is no choice, so the caller gets nothing and leaves the step out.
    if (options.size() < 2)
        return std::nullopt;
    shuffle(options, rng);
    return options;
}

} // namespace

QString stepTranslation(const words::Word &word)
{
    return words::primaryVariant(word.translation);
}

// Cuts the list into runs of at most `limit` words, in order. The number of chunks is fixed first
// and the length follows from it: 6 words with a limit of 5 need 2 chunks, so they split 3 and 3
// rather than 5 and 1.
QList<QList<words::Word>> balancedChunks(const QList<words::Word> &words, int limit)
{
    QList<QList<words::Word>> chunks;
    const qsizetype n = words.size();
    // Also keeps the divisions below from dividing by zero.
    if (n == 0 || limit <= 0)
        return chunks;
    const auto count = qsizetype(std::ceil(double(n) / double(limit)));
    const auto length = qsizetype(std::ceil(double(n) / double(count)));
    for (qsizetype start = 0; start < n; start += length)
        chunks.append(words.mid(start, length));
    return chunks;
}

QList<words::Word> matchPairsForChunk(const QList<words::Word> &chunk, const QList<words::Word> &allWords, QRandomGenerator &rng)
{
    WordKeys keys(allWords);
    return matchPairs(chunk, keys, rng);
}

std::optional<QStringList> choiceOptionsForWord(const words::Word &word, const QList<words::Word> &allWords, QRandomGenerator &rng)
{
    WordKeys keys(allWords);
    return choiceOptions(stepTranslation(word), keys, rng);
}

QList<TrainingStep> buildTrainingSteps(const QList<words::Word> &sessionWords, const QList<words::Word> &allWords,
                                       QRandomGenerator &rng)
{
    // Shared by every choice and match below, so a word's keys are worked out at most once for the
    // whole build.
    WordKeys keys(allWords);
    // The new words to match, by position first, so that they are copied once, into a list of
    // their size.
    std::vector<qsizetype> poolAt;
    // The choices and recalls are noted by the word's position and made once, in their place in
    // the result: a step holds a whole word, and a long session's steps run to megabytes.
    struct Choice
    {
        qsizetype word;
        QStringList options;
        QString answer;
    };
    std::vector<Choice> choices;
    std::vector<qsizetype> nativeRecalls;
    std::vector<qsizetype> englishRecalls;
    for (qsizetype i = 0; i < sessionWords.size(); ++i) {
        const words::Word &word = sessionWords[i];
        // A word under review gets one step, the recall into English, and skips matching and
        // choices.
        if (word.reviewStage && *word.reviewStage >= 1) {
            englishRecalls.push_back(i);
            continue;
        }
        // A negative stage is never matched but otherwise trains as a word being learnt.
        if ((!word.reviewStage || *word.reviewStage == 0) && isNew(word))
            poolAt.push_back(i);
        // Below progressForRecall a word gets a choice, if one can be made, and a recall into the
        // native language; from that value on, it gets recalls in both directions.
        if (word.progress < progressForRecall) {
            QString answer = stepTranslation(word);
            if (auto options = choiceOptions(answer, keys, rng))
                choices.push_back({i, std::move(*options), std::move(answer)});
        }
        nativeRecalls.push_back(i);
        if (word.progress >= progressForRecall)
            englishRecalls.push_back(i);
    }

    QList<words::Word> pool;
    pool.reserve(qsizetype(poolAt.size()));
    for (const qsizetype i : poolAt)
        pool.append(sessionWords[i]);
    QList<TrainingStep> steps;
    const QList<QList<words::Word>> chunks = balancedChunks(pool, matchLimit);
    // Room for the largest possible number of steps, as a chunk may still be dropped. The appends
    // below therefore never move the buffer, whose address is handed to the guard on the next
    // line.
    steps.reserve(chunks.size() + qsizetype(choices.size() + nativeRecalls.size() + englishRecalls.size()));
    // Filled almost whole at once below, and megabytes long for a long list.
    const HugePagesWhileFilling filling(steps.data(), steps.capacity() * qsizetype(sizeof(TrainingStep)));
    for (const QList<words::Word> &chunk : chunks) {
        QList<words::Word> pairs = matchPairs(chunk, keys, rng);
        // Happens when a single word finds no filler; it still has its other steps.
        if (pairs.size() < 2)
            continue;
        // Holds the ids of the chunk's words only, which tells them apart from the fillers among
        // the pairs.
        QSet<QString> practiceIds;
        for (const words::Word &word : chunk)
            practiceIds.insert(word.id);
        steps.append(TrainingStep::match(std::move(pairs), std::move(practiceIds)));
    }
    // Each block in random order, shuffled by position so each step is made once.
    const auto shuffledOrder = [&rng](size_t size) {
        QList<qsizetype> order(qsizetype(size), 0);
        std::iota(order.begin(), order.end(), 0);
        shuffle(order, rng);
        return order;
    };
    for (const qsizetype k : shuffledOrder(choices.size())) {
        // Its options and answer are moved out below, which works because the order names each
        // choice once.
        Choice &choice = choices[size_t(k)];
        steps.append(TrainingStep::choice(sessionWords[choice.word], std::move(choice.options), std::move(choice.answer)));
    }
    for (const qsizetype k : shuffledOrder(nativeRecalls.size()))
        steps.append(TrainingStep::recall(sessionWords[nativeRecalls[size_t(k)]], words::RecallDirection::ToNative));
    for (const qsizetype k : shuffledOrder(englishRecalls.size()))
        steps.append(TrainingStep::recall(sessionWords[englishRecalls[size_t(k)]], words::RecallDirection::ToEnglish));
    return steps;
}

} // namespace vesk::training
