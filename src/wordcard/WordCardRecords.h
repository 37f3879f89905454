#pragma once

#include "core/json/Json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The AI card of a term and the AI chat about a term, as the back end sends them. The client
// only reads these records. Decoding is strict throughout: a required member that is missing,
// null or of another kind, or one bad item of a list, fails the whole answer.
namespace vesk::wordcard {

// An example sentence: a bare JSON string (no translation), else {"text", "translation"?}.
// Example texts may mark the term with "**" pairs.
struct ExampleSentence
{
    QString text;
    std::optional<QString> translation;

    bool operator==(const ExampleSentence &) const = default;
    static ExampleSentence fromJson(const json::Reader &r);
};

// Synonyms, antonyms and false friends.
struct SynonymEntry
{
    QString word;
    std::optional<QString> note;

    bool operator==(const SynonymEntry &) const = default;
    static SynonymEntry fromJson(const json::Reader &r);
};

// Collocations and idioms.
struct Collocation
{
    QString phrase;
    std::optional<QString> meaning;

    bool operator==(const Collocation &) const = default;
    static Collocation fromJson(const json::Reader &r);
};

struct RelatedWord
{
    QString word;
    std::optional<QString> pos; // part of speech

    bool operator==(const RelatedWord &) const = default;
    static RelatedWord fromJson(const json::Reader &r);
};

// One meaning of the term.
struct WordSense
{
    std::optional<QString> partOfSpeech;
    std::optional<QString> translation;
    std::optional<QString> definition;
    std::optional<QStringList> examples; // plain sentences

    bool operator==(const WordSense &) const = default;
    static WordSense fromJson(const json::Reader &r);
};

// The detailed sections of a card. Levels, registers and parts of speech are free text.
struct WordExtras
{
    std::optional<QString> partOfSpeech;
    std::optional<QStringList> translations;
    std::optional<QString> cefrLevel;
    std::optional<QString> frequency;
    std::optional<QString> register_;
    std::optional<QList<WordSense>> senses;
    std::optional<QList<SynonymEntry>> synonyms;
    std::optional<QList<SynonymEntry>> antonyms;
    std::optional<QList<Collocation>> collocations;
    std::optional<QList<Collocation>> idioms;
    std::optional<QString> usageNotes;
    std::optional<QString> commonMistakes;
    std::optional<QString> memoryTip;
    std::optional<QList<SynonymEntry>> falseFriends;
    // A form's name ("past") to the form; the names as the back end sent them.
    std::optional<QMap<QString, QString>> conjugations;
    std::optional<QString> gender;
    std::optional<QString> plural;
    std::optional<QString> pronunciationTip;

    static WordExtras fromJson(const json::Reader &r);
};

// The card alone (the /word-cards answers).
struct WordCardData
{
    std::optional<QString> word;
    std::optional<QString> pronunciationUk;
    std::optional<QString> pronunciationUs;
    std::optional<QList<ExampleSentence>> examples;
    std::optional<WordExtras> extras;

    static WordCardData fromJson(const json::Reader &r);
};

// The AI chat of one term with the card data the back end keeps with it.
struct WordChat
{
    QString id;
    QString word; // the term as the back end spells it
    std::optional<QString> language;
    std::optional<QString> languageCode; // for speech
    std::optional<QString> shortDefinition;
    std::optional<QString> nativeLanguageCode;
    std::optional<QString> pronunciationUk;
    std::optional<QString> pronunciationUs;
    std::optional<QList<RelatedWord>> relatedWords;
    std::optional<QList<ExampleSentence>> examples;
    std::optional<QString> explainLikeChild;
    std::optional<WordExtras> extras;

    static WordChat fromJson(const json::Reader &r);
};

// One message of a chat. Role "user" is the learner; any other role is the tutor.
struct WordChatMessage
{
    QString id;
    QString role;
    QString content;

    bool isFromLearner() const { return role == QLatin1String("user"); }
    bool operator==(const WordChatMessage &) const = default;
    static WordChatMessage fromJson(const json::Reader &r);
};

size_t qHash(const ExampleSentence &v, size_t seed = 0);
size_t qHash(const SynonymEntry &v, size_t seed = 0);
size_t qHash(const Collocation &v, size_t seed = 0);
size_t qHash(const RelatedWord &v, size_t seed = 0);
size_t qHash(const WordSense &v, size_t seed = 0);
size_t qHash(const WordChatMessage &v, size_t seed = 0);

} // namespace vesk::wordcard

namespace vesk::json {
// A bare string first; otherwise the object form, whose error is the one reported.
template<>
wordcard::ExampleSentence decodeValue<wordcard::ExampleSentence>(const Value &v);
// An object whose every value is a string.
template<>
QMap<QString, QString> decodeValue<QMap<QString, QString>>(const Value &v);
} // namespace vesk::json
