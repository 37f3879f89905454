#pragma once

#include "core/json/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One entry of the learner's word list as the back end sends it, with its two enumerations and
// the records of its sources and notes. These are only ever read from answers: a change to a
// word goes out as a WordWriteBody (WordsAPI.h).
namespace vesk::words {

// The learning status. Decoded strictly: any other text (case included) fails the word.
enum class WordStatus { New, Learning, Learned, Postponed };

// The category of a term. Inside a Word it is read leniently: an unknown value gives no type.
enum class WordType { PhrasalVerb, Idiom, Figurative, Collocation, FalseFriend, Academic, LinkingWord };

// Every case in the order lists show them.
const QList<WordStatus> &allWordStatuses();
const QList<WordType> &allWordTypes();

// The interface-text key a type is shown by ("wordType.idiom").
QString labelKey(WordType type);

// One place a word came from: a page of one of the learner's books, an outside assistant
// ("claude", "chatgpt") or, for any other kind, the service's connector.
struct WordSource
{
    QString kind;
    std::optional<QString> bookId;
    std::optional<QString> bookTitle;
    std::optional<QString> pageId;
    std::optional<qint64> pageNum;
    std::optional<QString> pageLabel;

    // The page id when there is one, else the kind: two page-less sources of one kind are one.
    QString id() const { return pageId.value_or(kind); }

    bool operator==(const WordSource &) const = default;
    static WordSource fromJson(const json::Reader &r);
};

// How a source is named wherever it is shown: a book's title and page ("Dune · p. xii", the
// page label winning over the number), or the assistant or connector that added the word.
QString sourceLabel(const WordSource &source);

struct WordNote
{
    QString id;
    QString author; // "user", "claude", "chatgpt", anything else: the service's AI
    QString text;
    QString createdAt;
    std::optional<QString> updatedAt;

    bool operator==(const WordNote &) const = default;
    static WordNote fromJson(const json::Reader &r);
};

// A date of a word read into milliseconds once, when its word is decoded (off the GUI thread
// for a whole list), with the text it was read from: it stands only while the word still holds
// that very text. Derived from the word, it never counts when words are compared.
struct ReadDate
{
    QString from;
    qint64 millis = 0;
    bool read = false;

    bool operator==(const ReadDate &) const { return true; }
};

struct Word
{
    QString id;
    QString word;
    QString translation; // may list several variants (translationVariants)
    std::optional<QString> description;
    WordStatus status = WordStatus::New;
    qint64 progress = 0; // 0 to 100
    std::optional<QString> tip;
    std::optional<QString> transcription;
    std::optional<QString> example;
    std::optional<QString> origin;
    QString language;
    QString translatedTo;
    json::Lenient<WordType> type;
    // ISO-8601 texts as they arrived; parse with dateOrDistantPast() when needed.
    std::optional<QString> createdAt;
    std::optional<QString> lastReviewedAt;
    std::optional<qint64> reviewStage;
    std::optional<QString> nextReviewAt;
    std::optional<QList<WordSource>> sources; // absent is not the same as empty
    std::optional<qint64> noteCount;          // absent is not 0
    ReadDate createdAtRead; // createdAt as read by the decode; see createdAtMillis(const Word &)
    ReadDate nextReviewAtRead; // nextReviewAt as read by the decode; see nextReviewMillis()

    bool operator==(const Word &) const = default;
    static Word fromJson(const json::Reader &r);
};

size_t qHash(const WordSource &source, size_t seed = 0);
size_t qHash(const WordNote &note, size_t seed = 0);
size_t qHash(const Word &word, size_t seed = 0);

// A date text of the back end as a point in time; none, or a text that is no date, sorts as
// the distant past.
QDateTime dateOrDistantPast(const std::optional<QString> &text);

} // namespace vesk::words

template<>
struct vesk::json::EnumCodec<vesk::words::WordStatus>
{
    static std::optional<vesk::words::WordStatus> fromWire(const QString &text);
    static QString toWire(vesk::words::WordStatus status);
};

template<>
struct vesk::json::EnumCodec<vesk::words::WordType>
{
    static std::optional<vesk::words::WordType> fromWire(const QString &text);
    static QString toWire(vesk::words::WordType type);
};
