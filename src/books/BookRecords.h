#pragma once

#include "core/json/Json.h"

#include <QList>
#include <QString>

#include <optional>

// What the back end says about the learner's books: a book of the list, a book with its pages,
// one photographed page with its text and the vocabulary found on it, the answer of an image
// upload, and the answers of the reader's look-up, save and text-recognition calls. All are read
// from answers only; only a VocabCategory travels in requests too.
//
// Decoding is strict: a missing required member or one of the wrong kind fails the record and
// every answer that holds it. The one exception is BookVocabItem::category, which is none for
// anything it cannot use. Snake-case keys are read as their camelCase names.
namespace vesk::books {

// The kind of a vocabulary item, in declaration order.
enum class VocabCategory { PhrasalVerb, Idiom, Collocation, FalseFriend, Academic, LinkingWord, Figurative };

const QList<VocabCategory> &allVocabCategories();
// "PHRASAL_VERB"...; fromWire() takes only an exact raw value.
QString rawValue(VocabCategory category);
std::optional<VocabCategory> vocabCategoryFromRaw(const QString &text);

// For a false friend: the wrong reading and the right one.
struct FalseFriendContrast
{
    QString wrong;
    QString right;

    bool operator==(const FalseFriendContrast &) const = default;
    static FalseFriendContrast fromJson(const json::Reader &r);
};

// One book of the list.
struct Book
{
    QString id;
    QString title;
    std::optional<QString> coverUrl;
    std::optional<QString> lastOpenedAt; // ISO-8601 text as the back end sent it
    std::optional<QString> createdAt;
    std::optional<qint64> pageCount; // none when the back end does not say

    bool operator==(const Book &) const = default;
    static Book fromJson(const json::Reader &r);
};

// A word or expression the back end picked out of a page.
struct BookVocabItem
{
    QString id;
    QString term; // as written on the page
    json::Lenient<VocabCategory> category;
    std::optional<QString> translation;
    std::optional<QString> explain;
    std::optional<QString> example;
    std::optional<FalseFriendContrast> falseFriendContrast;

    bool operator==(const BookVocabItem &) const = default;
    static BookVocabItem fromJson(const json::Reader &r);
};

// One photographed page.
struct BookPage
{
    QString id;
    QString bookId;
    qint64 pageNum = 0; // the running number within the book
    QString text;       // offsets into it count UTF-16 code units
    std::optional<QString> printedPageLabel;
    std::optional<QString> photoUrl;
    QList<BookVocabItem> vocab;

    // A copy whose vocabulary keeps only the items of at most `maxWords` words (runs of
    // characters between Unicode white space). A blank term has no words and always stays.
    BookPage limitingVocab(int maxWords) const;

    bool operator==(const BookPage &) const = default;
    static BookPage fromJson(const json::Reader &r);
};

// A book with all its pages, in the back end's order.
struct BookWithPages
{
    QString id;
    QString title;
    std::optional<QString> coverUrl;
    QList<BookPage> pages;

    const BookPage *page(const QString &pageId) const;
    static BookWithPages fromJson(const json::Reader &r);
};

// The address under which an uploaded image can be fetched.
struct UploadResult
{
    QString url;
    static UploadResult fromJson(const json::Reader &r);
};

// What the back end knows of a word or expression of a page.
struct WordLookup
{
    bool found = false;
    std::optional<QString> translation;
    std::optional<QString> explain;
    std::optional<QString> example;
    std::optional<FalseFriendContrast> falseFriendContrast;

    static WordLookup fromJson(const json::Reader &r);
};

// The answer of saving an expression.
struct ExpressionResult
{
    QString translation;
    std::optional<QString> explain;
    std::optional<QString> example;
    std::optional<FalseFriendContrast> falseFriendContrast;

    static ExpressionResult fromJson(const json::Reader &r);
};

// A word saved from the reader.
struct ReaderWord
{
    std::optional<QString> id;
    QString word;
    QString translation;

    static ReaderWord fromJson(const json::Reader &r);
};

// The answer of saving a word: the object itself, not an envelope around it.
struct ReaderAddResponse
{
    ReaderWord data;
    std::optional<bool> alreadyExists;

    static ReaderAddResponse fromJson(const json::Reader &r);
};

// The back end's text recognition of a whole image ("" is a valid answer).
struct OcrResult
{
    QString fullText;
    std::optional<QString> detectedLanguage;

    static OcrResult fromJson(const json::Reader &r);
};

// The number of words of a text: runs between Unicode white space, line breaks included.
int wordCount(const QString &text);

size_t qHash(const FalseFriendContrast &contrast, size_t seed = 0);
size_t qHash(const Book &book, size_t seed = 0);
size_t qHash(const BookVocabItem &item, size_t seed = 0);
size_t qHash(const BookPage &page, size_t seed = 0);

} // namespace vesk::books

template<>
struct vesk::json::EnumCodec<vesk::books::VocabCategory>
{
    static std::optional<vesk::books::VocabCategory> fromWire(const QString &text) { return vesk::books::vocabCategoryFromRaw(text); }
    static QString toWire(vesk::books::VocabCategory category) { return vesk::books::rawValue(category); }
};
