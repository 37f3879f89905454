/*
 * Turns the back end's JSON into words, sources and notes, and gives those records their hashes
 * and display names. Each enumeration goes through one table indexed by its value, which serves
 * both directions of the wire coding and, for word types, the label key. Decoding a word also
 * reads its two sortable dates into milliseconds through createdAtMillis(), which in turn falls
 * back on dateOrDistantPast() here for unusual texts. The hashes must stay in step with the
 * records' operator==: fields that comparison ignores may not enter them.
 */
#include "words/Word.h"

#include "core/i18n/Localization.h"
#include "words/WordFilters.h"

#include <QHashFunctions>

namespace vesk::words {
namespace {

struct WireName
{
    const char *wire;
    const char *label;
};

// Indexed by the enumeration's value.
constexpr const char *kStatusWire[] = {"new", "learning", "learned", "postponed"};
// The rows must follow the order of WordType, since fromWire() casts a row's index to the
// enumeration and toWire() and labelKey() index by it: "IDIOM" is row 1, so WordType::Idiom. A new
// type needs its row at the same place, or lookups read the wrong row or past the end.
constexpr WireName kTypeWire[] = {
    {"PHRASAL_VERB", "wordType.phrasal"},   {"IDIOM", "wordType.idiom"},
    {"FIGURATIVE", "wordType.figurative"},   {"COLLOCATION", "wordType.collocation"},
    {"FALSE_FRIEND", "wordType.falseFriend"}, {"ACADEMIC", "wordType.academic"},
    {"LINKING_WORD", "wordType.linking"},
};

// Chains one optional field into the running seed. The using-declaration brings in Qt's global
// overloads, which the qHash functions of this namespace would otherwise hide for plain integers.
// An absent number hashes like -1; that is only a collision, as operator== still tells them apart.
template<typename T>
size_t hashOptional(const std::optional<T> &v, size_t seed)
{
    using ::qHash;
    return v ? qHash(*v, seed) : qHash(-1, seed);
}

} // namespace

// Built once and handed out by reference. Reordering it changes what callers list, not the wire
// coding, which goes by the enumeration's value.
const QList<WordStatus> &allWordStatuses()
{
    static const QList<WordStatus> all{WordStatus::New, WordStatus::Learning, WordStatus::Learned,
                                       WordStatus::Postponed};
    return all;
}

const QList<WordType> &allWordTypes()
{
    static const QList<WordType> all{WordType::PhrasalVerb, WordType::Idiom,       WordType::Figurative,
                                     WordType::Collocation, WordType::FalseFriend, WordType::Academic,
                                     WordType::LinkingWord};
    return all;
}

QString sourceLabel(const WordSource &source)
{
    if (source.kind == QLatin1String("book")) {
        const QString title = source.bookTitle.value_or(QString());
        // The label wins because the number is looked at only when there is no label: label "xii"
        // with number 12 shows "xii". With neither, the title stands alone, without the separator.
        std::optional<QString> page = source.pageLabel;
        if (!page && source.pageNum)
            page = QString::number(*source.pageNum);
        if (!page)
            return title;
        return title + QStringLiteral(" · ") + localized(QStringLiteral("books.sourcePage"), {{"n", *page}});
    }
    if (source.kind == QLatin1String("claude"))
        return localized(QStringLiteral("books.sourceClaude"));
    if (source.kind == QLatin1String("chatgpt"))
        return localized(QStringLiteral("books.sourceChatgpt"));
    return localized(QStringLiteral("books.sourceMcp"));
}

QString labelKey(WordType type)
{
    return QString::fromLatin1(kTypeWire[int(type)].label);
}

WordSource WordSource::fromJson(const json::Reader &r)
{
    WordSource s;
    s.kind = r.required<QString>("kind");
    s.bookId = r.optional<QString>("bookId");
    s.bookTitle = r.optional<QString>("bookTitle");
    s.pageId = r.optional<QString>("pageId");
    s.pageNum = r.optional<qint64>("pageNum");
    s.pageLabel = r.optional<QString>("pageLabel");
    return s;
}

WordNote WordNote::fromJson(const json::Reader &r)
{
    WordNote n;
    n.id = r.required<QString>("id");
    n.author = r.required<QString>("author");
    n.text = r.required<QString>("text");
    n.createdAt = r.required<QString>("createdAt");
    n.updatedAt = r.optional<QString>("updatedAt");
    return n;
}

Word Word::fromJson(const json::Reader &r)
{
    Word w;
    w.id = r.required<QString>("id");
    w.word = r.required<QString>("word");
    w.translation = r.required<QString>("translation");
    w.description = r.optional<QString>("description");
    w.status = r.required<WordStatus>("status");
    w.progress = r.required<qint64>("progress");
    w.tip = r.optional<QString>("tip");
    w.transcription = r.optional<QString>("transcription");
    w.example = r.optional<QString>("example");
    w.origin = r.optional<QString>("origin");
    w.language = r.required<QString>("language");
    w.translatedTo = r.required<QString>("translatedTo");
    w.type = r.lenient<WordType>("type");
    w.createdAt = r.optional<QString>("createdAt");
    w.lastReviewedAt = r.optional<QString>("lastReviewedAt");
    w.reviewStage = r.optional<qint64>("reviewStage");
    w.nextReviewAt = r.optional<QString>("nextReviewAt");
    w.sources = r.optional<QList<WordSource>>("sources");
    w.noteCount = r.optional<qint64>("noteCount");
    // The copy kept in the ReadDate shares its buffer with the word's own text, and
    // createdAtMillis(const Word &) relies on that sharing to know the number still belongs to the
    // text. So this has to run after the date fields are set.
    if (w.createdAt)
        w.createdAtRead = {*w.createdAt, createdAtMillis(w.createdAt), true};
    if (w.nextReviewAt)
        w.nextReviewAtRead = {*w.nextReviewAt, createdAtMillis(w.nextReviewAt), true};
    return w;
}

size_t qHash(const WordSource &s, size_t seed)
{
    seed = qHash(s.kind, seed);
    seed = hashOptional(s.bookId, seed);
    seed = hashOptional(s.bookTitle, seed);
    seed = hashOptional(s.pageId, seed);
    seed = hashOptional(s.pageNum, seed);
    return hashOptional(s.pageLabel, seed);
}

size_t qHash(const WordNote &n, size_t seed)
{
    return hashOptional(n.updatedAt, qHashMulti(seed, n.id, n.author, n.text, n.createdAt));
}

// The two ReadDate fields stay out: they always compare equal, so hashing them could give equal
// words different hashes. Absent and empty sources may hash alike, which is allowed, as operator==
// separates them.
size_t qHash(const Word &w, size_t seed)
{
    seed = qHashMulti(seed, w.id, w.word, w.translation, int(w.status), w.progress, w.language, w.translatedTo);
    for (const auto *text : {&w.description, &w.tip, &w.transcription, &w.example, &w.origin, &w.createdAt,
                             &w.lastReviewedAt, &w.nextReviewAt})
        seed = hashOptional(*text, seed);
    // Qualified for the same reason as in hashOptional(): an int finds no global overload through
    // its argument type.
    seed = ::qHash(w.type.value ? int(*w.type.value) : -1, seed);
    seed = hashOptional(w.reviewStage, seed);
    seed = hashOptional(w.noteCount, seed);
    if (w.sources)
        seed = qHashRange(w.sources->cbegin(), w.sources->cend(), seed);
    return seed;
}

// Both a missing text and one that fails to parse fall through to the same last line, so callers
// get a valid sort position without checking.
QDateTime dateOrDistantPast(const std::optional<QString> &text)
{
    if (text)
        if (auto date = json::parseIsoDate(*text))
            return *date;
    return json::distantPast();
}

} // namespace vesk::words

// The comparison is exact: "learned" is found at index 2 and gives WordStatus::Learned, while
// "Learned" matches nothing and gives none.
std::optional<vesk::words::WordStatus> vesk::json::EnumCodec<vesk::words::WordStatus>::fromWire(const QString &text)
{
    for (int i = 0; i < int(std::size(words::kStatusWire)); ++i)
        if (text == QLatin1String(words::kStatusWire[i]))
            return words::WordStatus(i);
    return std::nullopt;
}

QString vesk::json::EnumCodec<vesk::words::WordStatus>::toWire(vesk::words::WordStatus status)
{
    return QString::fromLatin1(words::kStatusWire[int(status)]);
}

std::optional<vesk::words::WordType> vesk::json::EnumCodec<vesk::words::WordType>::fromWire(const QString &text)
{
    for (int i = 0; i < int(std::size(words::kTypeWire)); ++i)
        if (text == QLatin1String(words::kTypeWire[i].wire))
            return words::WordType(i);
    return std::nullopt;
}

QString vesk::json::EnumCodec<vesk::words::WordType>::toWire(vesk::words::WordType type)
{
    return QString::fromLatin1(words::kTypeWire[int(type)].wire);
}
