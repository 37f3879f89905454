/*
 * Picks and orders the words of a list by search text, status and type, and decides which message
 * an empty list shows. The work is done on list indexes: WordFilterIndex keeps a sorted order for
 * each sort, the lower-cased texts and the last result, and builds each when first needed. Its
 * caches belong to one list, recognised by data pointer and size, so a change in place that keeps
 * both needs invalidate() before the next call. The free functions use a temporary index and so
 * start from nothing each time. Dates are compared as milliseconds, taken from the decoded word
 * when its text is unchanged.
 */
#include "words/WordFilters.h"

#include "core/text/Text.h"

#include <QCollator>

#include <algorithm>

namespace vesk::words {

const QList<WordSort> &allWordSorts()
{
    static const QList<WordSort> all{WordSort::Newest, WordSort::Oldest, WordSort::Alpha, WordSort::Progress};
    return all;
}

QString rawValue(WordSort sort)
{
    switch (sort) {
    case WordSort::Newest: return QStringLiteral("newest");
    case WordSort::Oldest: return QStringLiteral("oldest");
    case WordSort::Alpha: return QStringLiteral("alpha");
    case WordSort::Progress: return QStringLiteral("progress");
    }
    // Reached only by a value outside the enumeration. Leaving out a default label lets compilers
    // warn when a new case is not handled.
    return {};
}

QString labelKey(WordSort sort)
{
    switch (sort) {
    case WordSort::Newest: return QStringLiteral("words.filters.sortNewest");
    case WordSort::Oldest: return QStringLiteral("words.filters.sortOldest");
    case WordSort::Alpha: return QStringLiteral("words.filters.sortAlpha");
    case WordSort::Progress: return QStringLiteral("words.filters.sortProgress");
    }
    return {};
}

QString labelKey(WordStatus status)
{
    switch (status) {
    case WordStatus::New: return QStringLiteral("words.toLearn");
    case WordStatus::Learning: return QStringLiteral("words.learning");
    case WordStatus::Learned: return QStringLiteral("words.learnt");
    case WordStatus::Postponed: return QStringLiteral("words.postponed");
    }
    return {};
}

// Counts each chosen status and type, plus one for a sort other than Newest: two statuses, one
// type and Oldest give 4. wordsEmptyState() therefore treats a changed sort as an active filter
// too.
int WordFilters::activeCount() const
{
    return int(statuses.size() + types.size()) + (sort == WordSort::Newest ? 0 : 1);
}

namespace {

// The back end's usual form, "2026-01-31T12:34:56Z" or with a fraction ("...56.789Z"), read
// without a regular expression or a QDateTime; anything else is left to the full reader.
std::optional<qint64> fastUtcMillis(const QString &s)
{
    const qsizetype n = s.size();
    // The length test must come first: the fixed positions read here and by num() below need at
    // least 20 characters.
    if (n < 20 || s[n - 1] != QLatin1Char('Z') || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')
        || s[10] != QLatin1Char('T') || s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return std::nullopt;
    // Gives -1 for any character that is not an ASCII digit, so a sign or a space sends the text
    // to the full reader.
    auto num = [&](int from, int len) -> int {
        int v = 0;
        for (int i = from; i < from + len; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            v = v * 10 + (c - u'0');
        }
        return v;
    };
    const int year = num(0, 4), month = num(5, 2), day = num(8, 2);
    const int hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    int ms = 0;
    if (n > 20) {
        if (s[19] != QLatin1Char('.') || n == 21)
            return std::nullopt;
        // What lies between the point at index 19 and the closing Z. Digits past the third are
        // checked but dropped, and shorter fractions are padded below: ".7Z" gives 700, ".789123Z"
        // gives 789.
        const int digits = int(n - 21);
        for (int i = 0; i < digits; ++i) {
            const char16_t c = s[20 + i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            if (i < 3)
                ms = ms * 10 + (c - u'0');
        }
        for (int i = digits; i < 3; ++i)
            ms *= 10;
    }
    const QDate date(year, month, day);
    // QDate rejects impossible days such as 30 February. A second of 60 is turned away here as
    // well and left to the full reader.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // The Julian day of 1970-01-01, so the difference counts days since the Unix epoch:
    // 1970-01-02T00:00:01Z gives (1 * 86400 + 1) * 1000 = 86401000.
    constexpr qint64 kEpochJulianDay = 2440588;
    return ((date.toJulianDay() - kEpochJulianDay) * 86400 + hour * 3600 + minute * 60 + second) * 1000 + ms;
}

qint64 dateKey(const Word &w)
{
    return createdAtMillis(w);
}

// Stable sort of `order` by a key read once per word (not once per comparison).
template<typename Key, typename Less>
void sortByKey(QList<qsizetype> &order, const QList<Word> &words, Key key, Less less)
{
    using K = decltype(key(words.front()));
    // Each key travels with its index, so the words themselves are never moved. Equal keys keep
    // the sequence they had in `order`.
    std::vector<std::pair<K, qsizetype>> keyed;
    keyed.reserve(order.size());
    for (qsizetype i : order)
        keyed.emplace_back(key(words[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) { return less(a.first, b.first); });
    for (size_t i = 0; i < keyed.size(); ++i)
        order[qsizetype(i)] = keyed[i].second;
}

// Between a word's folded term and translation.
constexpr QChar kFoldSeparator = QChar(u'\n');

// Whether `text` holds `needle` (not empty): finds each place of its first character with the
// vectorised character search, then compares the rest there. Much quicker than a general
// substring search over the short texts of a word list.
bool containsText(QStringView text, QStringView needle)
{
    const QChar first = needle.front();
    const QStringView rest = needle.sliced(1);
    // The last place where the needle still fits; negative when it is longer than the text, so the
    // loop doesn't run. For "nas" in "ananas" it is 3: the n at 1 fails on "an", the search goes
    // on from 2, and the n at 3 matches.
    const qsizetype last = text.size() - needle.size();
    for (qsizetype from = 0; from <= last;) {
        const qsizetype at = text.indexOf(first, from);
        if (at < 0 || at > last)
            return false;
        if (text.sliced(at + 1, rest.size()) == rest)
            return true;
        from = at + 1;
    }
    return false;
}

} // namespace

// Tries the cheap fixed-form reader first. A missing text, or one that neither reader understands,
// gives the distant past, so such words come last under Newest and first under Oldest.
qint64 createdAtMillis(const std::optional<QString> &text)
{
    if (text)
        if (auto fast = fastUtcMillis(*text))
            return *fast;
    return dateOrDistantPast(text).toMSecsSinceEpoch();
}

qint64 createdAtMillis(const Word &word)
{
    // isSharedWith() compares buffers, not characters. As `from` holds a reference to the buffer,
    // editing the word's text detaches it and the stored number no longer applies. An equal text
    // in another buffer is just parsed again.
    const ReadDate &read = word.createdAtRead;
    if (read.read && word.createdAt && read.from.isSharedWith(*word.createdAt))
        return read.millis;
    return createdAtMillis(word.createdAt);
}

std::optional<qint64> nextReviewMillis(const Word &word)
{
    if (!word.nextReviewAt)
        return std::nullopt;
    // A text that can't be read comes back as the distant past; it is turned into none here, so
    // callers see a missing and an unreadable review date alike.
    static const qint64 unreadable = json::distantPast().toMSecsSinceEpoch();
    const ReadDate &read = word.nextReviewAtRead;
    const qint64 ms = read.read && read.from.isSharedWith(*word.nextReviewAt) ? read.millis
                                                                                 : createdAtMillis(word.nextReviewAt);
    if (ms == unreadable)
        return std::nullopt;
    return ms;
}

QList<qsizetype> filterAndSort(const QList<Word> &words, const QString &search, const WordFilters &filters,
                               const QLocale &locale)
{
    WordFilterIndex index;
    return index.filterAndSort(words, search, filters, locale);
}

void WordFilterIndex::invalidate()
{
    // Size -1 fits no list, so the next filterAndSort() rebuilds even for an empty list whose data
    // pointer is null.
    m_data = nullptr;
    m_size = -1;
    m_folded.clear();
    m_wordLengths.clear();
    for (auto &o : m_orders)
        o.clear();
    m_hasLast = false;
    m_lastResult.clear();
}

// Only records which list the caches are for; fold() and order() fill them later, on demand.
void WordFilterIndex::rebuild(const QList<Word> &words)
{
    invalidate();
    m_data = words.constData();
    m_size = words.size();
}

void WordFilterIndex::fold(const QList<Word> &words)
{
    if (!m_folded.empty() || words.isEmpty())
        return;
    m_folded.reserve(size_t(m_size));
    m_wordLengths.reserve(size_t(m_size));
    for (const Word &w : words) {
        // The length is taken after lower-casing, which can change it, because it marks the
        // separator's place in the folded text: "Run" with "Бег" becomes "run\nбег" with length 3.
        const QString word = w.word.toLower();
        m_folded.push_back(word + kFoldSeparator + w.translation.toLower());
        m_wordLengths.push_back(word.size());
    }
}

const std::vector<qsizetype> &WordFilterIndex::order(const QList<Word> &words, WordSort sort, const QLocale &locale)
{
    std::vector<qsizetype> &o = m_orders[int(sort)];
    // Only the alphabetical order depends on the locale, so a new locale drops that one and leaves
    // the others standing.
    if (sort == WordSort::Alpha && !o.empty() && m_alphaLocale != locale)
        o.clear();
    if (!o.empty() || words.isEmpty())
        return o;
    // Starting from list order is what makes the stable sorts below leave ties as the list has
    // them.
    QList<qsizetype> all(words.size());
    for (qsizetype i = 0; i < words.size(); ++i)
        all[i] = i;
    switch (sort) {
    case WordSort::Newest:
        // Sorting with the opposite comparison, not reversing the Oldest order, keeps words of the
        // same date in list order both ways.
        sortByKey(all, words, dateKey, std::greater<qint64>());
        break;
    case WordSort::Oldest:
        sortByKey(all, words, dateKey, std::less<qint64>());
        break;
    case WordSort::Progress:
        sortByKey(all, words, [](const Word &w) { return w.progress; }, std::less<qint64>());
        break;
    case WordSort::Alpha: {
        // A sort key is made once per word, and comparing keys is cheaper than collating two
        // strings at every comparison.
        QCollator collator(locale);
        sortByKey(all, words, [&](const Word &w) { return collator.sortKey(w.word); },
                  [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return a.compare(b) < 0; });
        m_alphaLocale = locale;
        break;
    }
    }
    o.assign(all.cbegin(), all.cend());
    return o;
}

QList<qsizetype> WordFilterIndex::filterAndSort(const QList<Word> &words, const QString &search,
                                                const WordFilters &filters, const QLocale &locale)
{
    // Must come before anything else touches the caches: the indexes in them are valid only for
    // the list they were built from.
    if (words.constData() != m_data || words.size() != m_size)
        rebuild(words);
    const QString q = text::trimmedWhitespace(search).toLower();
    // A search with the separator in it could match across the term's end: look in the term
    // and in the translation apart.
    const bool spansSeparator = q.contains(kFoldSeparator);
    // Folded when first searched: a list shown without a search (as at start) needs none.
    if (!q.isEmpty())
        fold(words);

    // The text search comes last, as the costliest test. An empty set of statuses or types lets
    // everything through, but once types are chosen a word without a type fails.
    auto passes = [&](qsizetype i) {
        const Word &w = words[i];
        if (!filters.statuses.isEmpty() && !filters.statuses.contains(w.status))
            return false;
        if (!filters.types.isEmpty() && !(w.type.value && filters.types.contains(*w.type.value)))
            return false;
        if (q.isEmpty())
            return true;
        const QStringView folded = m_folded[size_t(i)];
        if (!spansSeparator)
            return containsText(folded, q);
        // The separator sits at `split` and is skipped: for "run\nбег" the parts are the first 3
        // characters and those from 4 on.
        const qsizetype split = m_wordLengths[size_t(i)];
        return containsText(folded.first(split), q) || containsText(folded.sliced(split + 1), q);
    };

    // Every word that matches `q` matches any part of it, so a search that extends the last one
    // (same filters and order) only narrows the last result, which is already in order.
    QList<qsizetype> result;
    // Going from "ru" to "run" rechecks only the words found for "ru"; going back to "r" takes the
    // whole list again. A different list can't get here, as rebuild() clears m_hasLast.
    if (m_hasLast && filters == m_lastFilters && (filters.sort != WordSort::Alpha || locale == m_lastLocale)
        && q.contains(m_lastQuery)) {
        result.reserve(m_lastResult.size());
        for (qsizetype i : std::as_const(m_lastResult))
            if (passes(i))
                result.append(i);
    } else {
        // Filtering the whole list in the sort's order keeps equal words in list order, as a
        // stable sort of the filtered words would.
        const std::vector<qsizetype> &all = order(words, filters.sort, locale);
        result.reserve(qsizetype(all.size()));
        for (qsizetype i : all)
            if (passes(i))
                result.append(i);
    }
    m_lastQuery = q;
    m_lastFilters = filters;
    m_lastLocale = locale;
    m_lastResult = result;
    m_hasLast = true;
    return result;
}

QList<Word> filteredWords(const QList<Word> &words, const QString &search, const WordFilters &filters,
                          const QLocale &locale)
{
    QList<Word> out;
    const auto order = filterAndSort(words, search, filters, locale);
    out.reserve(order.size());
    for (qsizetype i : order)
        out.append(words[i]);
    return out;
}

QList<Word> recentlyAddedWords(const QList<Word> &words, int limit)
{
    WordFilters newest;
    QList<Word> out = filteredWords(words, QString(), newest);
    // Cut only after sorting, so the limit keeps the front of the sorted list; a shorter list is
    // returned whole.
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

WordsEmptyState wordsEmptyState(bool nothingShown, bool isLoading, const QString &search, const WordFilters &filters)
{
    if (!nothingShown || isLoading)
        return WordsEmptyState::None;
    const QString trimmed = text::trimmedWhitespace(search);
    // Counted in graphemes, so a letter with a combining accent is one. With no active filter,
    // "ab" gives NotInList, while a lone "a" falls to NoMatch below.
    if (text::graphemeCount(trimmed) >= 2 && filters.activeCount() == 0)
        return WordsEmptyState::NotInList;
    if (filters.activeCount() > 0 || !trimmed.isEmpty())
        return WordsEmptyState::NoMatch;
    return WordsEmptyState::NoWordsYet;
}

} // namespace vesk::words
