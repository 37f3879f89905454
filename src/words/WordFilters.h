#pragma once

#include "words/Word.h"

#include <QLocale>
#include <QSet>

#include <vector>

// The word list's filters and sort orders, and the one function that narrows and orders the
// list by them. Nothing here knows about widgets.
namespace vesk::words {

enum class WordSort { Newest, Oldest, Alpha, Progress };

// In the order the sort chips show them.
const QList<WordSort> &allWordSorts();
QString rawValue(WordSort sort); // "newest", "oldest", "alpha", "progress"
QString labelKey(WordSort sort);
// The interface-text key a status is shown by in the list ("words.toLearn", ...).
QString labelKey(WordStatus status);

struct WordFilters
{
    QSet<WordStatus> statuses; // empty: every status
    QSet<WordType> types;      // empty: every word, untyped ones included
    WordSort sort = WordSort::Newest;

    // Chosen statuses plus chosen types, plus one when the sort is not the default.
    int activeCount() const;
    bool operator==(const WordFilters &) const = default;
};

// The positions in `words` of the words that pass the search text (trimmed of spaces and tabs,
// lower-cased, matched as a plain substring of the word or of its translation) and the filters,
// ordered by the filters' sort. Every order is stable, so equal words keep the list's order.
// `locale` orders the alphabetical sort.
QList<qsizetype> filterAndSort(const QList<Word> &words, const QString &search, const WordFilters &filters,
                               const QLocale &locale = QLocale());

// filterAndSort() for a list that is filtered again and again (a search typed key by key): keeps
// each word's lower-cased texts, date key and place in every sort order, rebuilt only when the
// list changes, and narrows the previous result when the search extends the previous one.
// The list is recognised by its shared data; call invalidate() when words change in place.
class WordFilterIndex
{
public:
    QList<qsizetype> filterAndSort(const QList<Word> &words, const QString &search, const WordFilters &filters,
                                   const QLocale &locale = QLocale());
    void invalidate();

private:
    void rebuild(const QList<Word> &words);
    void fold(const QList<Word> &words);
    const std::vector<qsizetype> &order(const QList<Word> &words, WordSort sort, const QLocale &locale);

    const Word *m_data = nullptr;
    qsizetype m_size = -1;
    // Each word's lower-cased term and translation in one text, apart at m_wordLengths.
    std::vector<QString> m_folded;
    std::vector<qsizetype> m_wordLengths;
    std::vector<qsizetype> m_orders[4]; // every word in each sort's order, empty until asked for
    QLocale m_alphaLocale;
    // The last result, and what it was for.
    QString m_lastQuery;
    WordFilters m_lastFilters;
    QLocale m_lastLocale;
    QList<qsizetype> m_lastResult;
    bool m_hasLast = false;
};

// The same, as the words themselves.
QList<Word> filteredWords(const QList<Word> &words, const QString &search, const WordFilters &filters,
                          const QLocale &locale = QLocale());

// A date text as milliseconds since the epoch, as dateOrDistantPast() reads it (the distant
// past for none or a text that is no date), but quick for the back end's usual UTC form.
qint64 createdAtMillis(const std::optional<QString> &text);
// The same for a word's creation date, read again only when the decode did not read it (a word
// made in code) or the word's text was changed since.
qint64 createdAtMillis(const Word &word);
// A word's next review date the same way, but none when it has none or the text is no date.
std::optional<qint64> nextReviewMillis(const Word &word);

// The newest words first (undated ones last, in list order), at most `limit` of them.
QList<Word> recentlyAddedWords(const QList<Word> &words, int limit = 15);

// What the word list shows in place of rows.
enum class WordsEmptyState {
    None,      // rows, or the spinner alone while loading
    NotInList, // the offer to add the searched text
    NoMatch,   // "words.noWordsMatch"
    NoWordsYet // "words.noWordsYet"
};
WordsEmptyState wordsEmptyState(bool nothingShown, bool isLoading, const QString &search, const WordFilters &filters);

} // namespace vesk::words
