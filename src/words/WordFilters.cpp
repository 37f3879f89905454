#include "words/WordFilters.h"

#include "core/text/Text.h"

#include <QCollator>

#include <algorithm>

namespace vesk {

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
    if (n < 20 || s[n - 1] != QLatin1Char('Z') || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')
        || s[10] != QLatin1Char('T') || s[13] != QLatin1Char(':') || s[16] != QLatin1Char(':'))
        return std::nullopt;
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
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    constexpr qint64 kEpochJulianDay = 2440588;
    return ((date.toJulianDay() - kEpochJulianDay) * 86400 + hour * 3600 + minute * 60 + second) * 1000 + ms;
}

qint64 dateKey(const Word &w)
{
    return createdAtMillis(w.createdAt);
}

// Stable sort of `order` by a key read once per word (not once per comparison).
template<typename Key, typename Less>
void sortByKey(QList<qsizetype> &order, const QList<Word> &words, Key key, Less less)
{
    using K = decltype(key(words.front()));
    std::vector<std::pair<K, qsizetype>> keyed;
    keyed.reserve(order.size());
    for (qsizetype i : order)
        keyed.emplace_back(key(words[i]), i);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto &a, const auto &b) { return less(a.first, b.first); });
    for (size_t i = 0; i < keyed.size(); ++i)
        order[qsizetype(i)] = keyed[i].second;
}

} // namespace

qint64 createdAtMillis(const std::optional<QString> &text)
{
    if (text)
        if (auto fast = fastUtcMillis(*text))
            return *fast;
    return dateOrDistantPast(text).toMSecsSinceEpoch();
}

QList<qsizetype> filterAndSort(const QList<Word> &words, const QString &search, const WordFilters &filters,
                               const QLocale &locale)
{
    const QString q = text::trimmedWhitespace(search).toLower();
    QList<qsizetype> order;
    order.reserve(words.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Word &w = words[i];
        if (!filters.statuses.isEmpty() && !filters.statuses.contains(w.status))
            continue;
        if (!filters.types.isEmpty() && !(w.type.value && filters.types.contains(*w.type.value)))
            continue;
        if (!q.isEmpty() && !w.word.toLower().contains(q) && !w.translation.toLower().contains(q))
            continue;
        order.append(i);
    }
    if (order.size() < 2)
        return order;

    switch (filters.sort) {
    case WordSort::Newest:
        sortByKey(order, words, dateKey, std::greater<qint64>());
        break;
    case WordSort::Oldest:
        sortByKey(order, words, dateKey, std::less<qint64>());
        break;
    case WordSort::Progress:
        sortByKey(order, words, [](const Word &w) { return w.progress; }, std::less<qint64>());
        break;
    case WordSort::Alpha: {
        QCollator collator(locale);
        sortByKey(order, words, [&](const Word &w) { return collator.sortKey(w.word); },
                  [](const QCollatorSortKey &a, const QCollatorSortKey &b) { return a.compare(b) < 0; });
        break;
    }
    }
    return order;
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
    if (out.size() > limit)
        out.resize(limit);
    return out;
}

WordsEmptyState wordsEmptyState(bool nothingShown, bool isLoading, const QString &search, const WordFilters &filters)
{
    if (!nothingShown || isLoading)
        return WordsEmptyState::None;
    const QString trimmed = text::trimmedWhitespace(search);
    if (text::graphemeCount(trimmed) >= 2 && filters.activeCount() == 0)
        return WordsEmptyState::NotInList;
    if (filters.activeCount() > 0 || !trimmed.isEmpty())
        return WordsEmptyState::NoMatch;
    return WordsEmptyState::NoWordsYet;
}

} // namespace vesk
