#pragma once

#include "words/Word.h"

// The answers of the words API that are not whole word lists. The client only reads them.
namespace vesk::words {

// One result of the term search.
struct SearchHit
{
    QString term;
    QString translation;
    std::optional<QString> category;
    QString source;
    std::optional<QString> existingWordId; // present when the term is already one of the learner's words

    QString id() const { return term + QLatin1Char('|') + source; }
    bool operator==(const SearchHit &) const = default;
    static SearchHit fromJson(const json::Reader &r);
};

struct RecentSearch
{
    QString id;
    QString query;

    bool operator==(const RecentSearch &) const = default;
    static RecentSearch fromJson(const json::Reader &r);
};

// One dictionary entry.
struct VocabHit
{
    QString word;
    QString translation;

    QString id() const { return word + QLatin1Char('|') + translation; }
    bool operator==(const VocabHit &) const = default;
    static VocabHit fromJson(const json::Reader &r);
};

struct TranslateResult
{
    QString word; // the text as the back end took it (maybe a base form)
    QString translation;
    std::optional<QString> detectedLang;

    bool operator==(const TranslateResult &) const = default;
    static TranslateResult fromJson(const json::Reader &r);
};

struct AddWordResult
{
    std::optional<QString> id;

    bool operator==(const AddWordResult &) const = default;
    static AddWordResult fromJson(const json::Reader &r);
};

// The outcome of adding a text in one step.
struct QuickAddResult
{
    static constexpr auto kExists = "exists";           // `word` is the one already in the list
    static constexpr auto kNotEnglish = "not_english";  // `suggestions` holds English words instead
    QString status; // any other value: saved
    std::optional<Word> word;
    std::optional<QList<VocabHit>> suggestions;
    std::optional<QString> from; // the form sent, when the back end saved its base form instead

    bool exists() const { return status == QLatin1String(kExists); }
    bool notEnglish() const { return status == QLatin1String(kNotEnglish); }
    bool operator==(const QuickAddResult &) const = default;
    static QuickAddResult fromJson(const json::Reader &r);
};

// The reply to one practice answer; `word` replaces the stored word.
struct PracticeResult
{
    Word word;
    qint64 gain = 0;             // may be 0 or negative
    std::optional<QString> event; // "promoted", "scheduled", "reviewed", "mastered", ...

    bool operator==(const PracticeResult &) const = default;
    static PracticeResult fromJson(const json::Reader &r);
};

size_t qHash(const SearchHit &hit, size_t seed = 0);
size_t qHash(const RecentSearch &search, size_t seed = 0);
size_t qHash(const VocabHit &hit, size_t seed = 0);

} // namespace vesk::words
