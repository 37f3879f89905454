/*
 * Decodes the back end's book answers into records, maps vocabulary categories to and from their
 * wire names, counts words and hashes records. Each fromJson pulls its members off one
 * json::Reader by key, and a nested record is asked for by its type, as a book does for its pages
 * and a page for its vocabulary. One table of categories serves the listing and both directions of
 * the name mapping. The hashes pass a running seed from member to member, so their result depends
 * on the order of the calls.
 */
#include "books/BookRecords.h"

#include <QHashFunctions>

namespace vesk::books {
namespace {

struct CategoryName
{
    VocabCategory category;
    const char *raw;
};

// The one source for the three category functions below. A category added to the enum but not here
// would be missing from allVocabCategories(), give a null string from rawValue() and go
// unrecognised in answers. The order here is also the order of the list.
constexpr CategoryName kCategories[] = {
    {VocabCategory::PhrasalVerb, "PHRASAL_VERB"}, {VocabCategory::Idiom, "IDIOM"},
    {VocabCategory::Collocation, "COLLOCATION"},  {VocabCategory::FalseFriend, "FALSE_FRIEND"},
    {VocabCategory::Academic, "ACADEMIC"},        {VocabCategory::LinkingWord, "LINKING_WORD"},
    {VocabCategory::Figurative, "FIGURATIVE"},
};

// Hashing the flag before the value keeps an absent value apart from an empty one: none mixes in
// false alone, while "" mixes in true and then the empty string.
template<typename T>
size_t hashOptional(const std::optional<T> &v, size_t seed)
{
    return v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
}

} // namespace

const QList<VocabCategory> &allVocabCategories()
{
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // returned reference.
    static const QList<VocabCategory> all = [] {
        QList<VocabCategory> out;
        for (const CategoryName &c : kCategories)
            out.append(c.category);
        return out;
    }();
    return all;
}

QString rawValue(VocabCategory category)
{
    for (const CategoryName &c : kCategories)
        if (c.category == category)
            return QString::fromLatin1(c.raw);
    return {};
}

// The match is exact and case-sensitive: "IDIOM" gives Idiom, while "idiom" or "IDIOM " gives
// none.
std::optional<VocabCategory> vocabCategoryFromRaw(const QString &text)
{
    for (const CategoryName &c : kCategories)
        if (text == QLatin1String(c.raw))
            return c.category;
    return std::nullopt;
}

FalseFriendContrast FalseFriendContrast::fromJson(const json::Reader &r)
{
    FalseFriendContrast c;
    c.wrong = r.required<QString>("wrong");
    c.right = r.required<QString>("right");
    return c;
}

Book Book::fromJson(const json::Reader &r)
{
    Book b;
    b.id = r.required<QString>("id");
    b.title = r.required<QString>("title");
    b.coverUrl = r.optional<QString>("coverUrl");
    b.lastOpenedAt = r.optional<QString>("lastOpenedAt");
    b.createdAt = r.optional<QString>("createdAt");
    b.pageCount = r.optional<qint64>("pageCount");
    return b;
}

BookVocabItem BookVocabItem::fromJson(const json::Reader &r)
{
    BookVocabItem v;
    v.id = r.required<QString>("id");
    v.term = r.required<QString>("term");
    // Read leniently because vocab is a required list of the page: a strict failure on one new
    // category name would cost the reader the whole page.
    v.category = r.lenient<VocabCategory>("category");
    v.translation = r.optional<QString>("translation");
    v.explain = r.optional<QString>("explain");
    v.example = r.optional<QString>("example");
    v.falseFriendContrast = r.optional<FalseFriendContrast>("falseFriendContrast");
    return v;
}

BookPage BookPage::fromJson(const json::Reader &r)
{
    BookPage p;
    p.id = r.required<QString>("id");
    p.bookId = r.required<QString>("bookId");
    p.pageNum = r.required<qint64>("pageNum");
    p.text = r.required<QString>("text");
    p.printedPageLabel = r.optional<QString>("printedPageLabel");
    p.photoUrl = r.optional<QString>("photoUrl");
    p.vocab = r.required<QList<BookVocabItem>>("vocab");
    return p;
}

// Counts each step from white space to anything else, so leading, trailing and repeated spaces add
// nothing: "  look  up " gives 2, "well-known" gives 1 and a blank text gives 0.
int wordCount(const QString &text)
{
    int count = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // Joins a surrogate pair into one code point and skips its second half. The bound check
        // keeps at(i + 1) inside the text when a high surrogate comes last; an unpaired one is
        // tested by its own value.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const bool space = QChar::isSpace(c);
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

// With maxWords 2, "look up" stays (2 > 2 is false) and "look forward to" goes (3 > 2). The page
// it is called on keeps its full vocabulary.
BookPage BookPage::limitingVocab(int maxWords) const
{
    BookPage out = *this;
    out.vocab.removeIf([maxWords](const BookVocabItem &item) { return wordCount(item.term) > maxWords; });
    return out;
}

// The pointer leads into `pages`, so it is valid only while this book lives and its list is
// unchanged. An unknown id gives null; with duplicate ids the first page wins.
const BookPage *BookWithPages::page(const QString &pageId) const
{
    for (const BookPage &p : pages)
        if (p.id == pageId)
            return &p;
    return nullptr;
}

BookWithPages BookWithPages::fromJson(const json::Reader &r)
{
    BookWithPages b;
    b.id = r.required<QString>("id");
    b.title = r.required<QString>("title");
    b.coverUrl = r.optional<QString>("coverUrl");
    b.pages = r.required<QList<BookPage>>("pages");
    return b;
}

UploadResult UploadResult::fromJson(const json::Reader &r)
{
    return {r.required<QString>("url")};
}

WordLookup WordLookup::fromJson(const json::Reader &r)
{
    WordLookup w;
    w.found = r.required<bool>("found");
    w.translation = r.optional<QString>("translation");
    w.explain = r.optional<QString>("explain");
    w.example = r.optional<QString>("example");
    w.falseFriendContrast = r.optional<FalseFriendContrast>("falseFriendContrast");
    return w;
}

ExpressionResult ExpressionResult::fromJson(const json::Reader &r)
{
    ExpressionResult e;
    e.translation = r.required<QString>("translation");
    e.explain = r.optional<QString>("explain");
    e.example = r.optional<QString>("example");
    e.falseFriendContrast = r.optional<FalseFriendContrast>("falseFriendContrast");
    return e;
}

ReaderWord ReaderWord::fromJson(const json::Reader &r)
{
    ReaderWord w;
    w.id = r.optional<QString>("id");
    w.word = r.required<QString>("word");
    w.translation = r.required<QString>("translation");
    return w;
}

ReaderAddResponse ReaderAddResponse::fromJson(const json::Reader &r)
{
    ReaderAddResponse a;
    // "data" is a member of this record, beside alreadyExists, so fromJson needs a reader on the
    // whole answer and not on the content of "data".
    a.data = r.required<ReaderWord>("data");
    a.alreadyExists = r.optional<bool>("alreadyExists");
    return a;
}

OcrResult OcrResult::fromJson(const json::Reader &r)
{
    OcrResult o;
    o.fullText = r.required<QString>("fullText");
    o.detectedLanguage = r.optional<QString>("detectedLanguage");
    return o;
}

size_t qHash(const FalseFriendContrast &c, size_t seed)
{
    return qHashMulti(seed, c.wrong, c.right);
}

// Mixes in the members that operator== compares and nothing else, so equal books get equal hashes.
// Anything added here must take part in that comparison too.
size_t qHash(const Book &b, size_t seed)
{
    seed = qHashMulti(seed, b.id, b.title);
    seed = hashOptional(b.coverUrl, seed);
    seed = hashOptional(b.lastOpenedAt, seed);
    seed = hashOptional(b.createdAt, seed);
    return hashOptional(b.pageCount, seed);
}

size_t qHash(const BookVocabItem &v, size_t seed)
{
    seed = qHashMulti(seed, v.id, v.term);
    // The same flag-then-value scheme as hashOptional(), with the enum taken as its number:
    // FalseFriend mixes in true and 3.
    seed = v.category ? qHashMulti(seed, true, int(*v.category)) : qHashMulti(seed, false);
    seed = hashOptional(v.translation, seed);
    seed = hashOptional(v.explain, seed);
    seed = hashOptional(v.example, seed);
    return hashOptional(v.falseFriendContrast, seed);
}

size_t qHash(const BookPage &p, size_t seed)
{
    seed = qHashMulti(seed, p.id, p.bookId, p.pageNum, p.text);
    seed = hashOptional(p.printedPageLabel, seed);
    seed = hashOptional(p.photoUrl, seed);
    // Each item's hash seeds the next, so the order of the vocabulary counts, as it does when two
    // lists are compared. An empty list leaves the seed as it was.
    for (const BookVocabItem &v : p.vocab)
        seed = qHash(v, seed);
    return seed;
}

} // namespace vesk::books
