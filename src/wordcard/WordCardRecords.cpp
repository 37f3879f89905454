/*
 * Decodes the back end's JSON into the card and chat records and hashes those that can be
 * compared. Each fromJson reads its members by name through a json::Reader, while the two
 * decodeValue specialisations handle shapes that need more: a sentence that may be a bare string,
 * and an object with free member names. Errors are not caught here; for cards,
 * WordCardCache::requestCard turns them into "no card". The hashes cover the same members as the
 * defaulted operator==, so equal records hash alike.
 */
#include "wordcard/WordCardRecords.h"

#include <QHashFunctions>

namespace vesk::json {

template<>
wordcard::ExampleSentence decodeValue<wordcard::ExampleSentence>(const Value &v)
{
    if (v.isString())
        return wordcard::ExampleSentence{v.toString(), std::nullopt};
    // Checked before the Reader is built so that a number, say, is reported against both accepted
    // shapes and not just the object.
    if (!v.isObject())
        v.throwTypeMismatch("a string or an object");
    return wordcard::ExampleSentence::fromJson(Reader(v));
}

template<>
QMap<QString, QString> decodeValue<QMap<QString, QString>>(const Value &v)
{
    if (!v.isObject())
        v.throwTypeMismatch("an object");
    QMap<QString, QString> out;
    v.forEachMember([&](std::string_view key, const Value &value) {
        // The key is a string_view, which need not end in a zero byte, so its length is passed
        // along. A repeated name keeps the last value, and the order sent is lost because QMap
        // sorts by key.
        out.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), value.toString());
    });
    return out;
}

} // namespace vesk::json

namespace vesk::wordcard {

ExampleSentence ExampleSentence::fromJson(const json::Reader &r)
{
    // Braced values are evaluated from left to right, so a missing text is reported before a bad
    // translation.
    return {r.required<QString>("text"), r.optional<QString>("translation")};
}

SynonymEntry SynonymEntry::fromJson(const json::Reader &r)
{
    return {r.required<QString>("word"), r.optional<QString>("note")};
}

Collocation Collocation::fromJson(const json::Reader &r)
{
    return {r.required<QString>("phrase"), r.optional<QString>("meaning")};
}

RelatedWord RelatedWord::fromJson(const json::Reader &r)
{
    return {r.required<QString>("word"), r.optional<QString>("pos")};
}

WordSense WordSense::fromJson(const json::Reader &r)
{
    // The values fill the members in declaration order. The first three share one type, so
    // swapping two of them, here or in the header, would still compile and mix up the texts.
    return {r.optional<QString>("partOfSpeech"), r.optional<QString>("translation"),
            r.optional<QString>("definition"), r.optional<QStringList>("examples")};
}

WordExtras WordExtras::fromJson(const json::Reader &r)
{
    WordExtras e;
    e.partOfSpeech = r.optional<QString>("partOfSpeech");
    e.translations = r.optional<QStringList>("translations");
    e.cefrLevel = r.optional<QString>("cefrLevel");
    e.frequency = r.optional<QString>("frequency");
    // The member has a trailing underscore because `register` is a reserved word in C++; the JSON
    // name has none.
    e.register_ = r.optional<QString>("register");
    e.senses = r.optional<QList<WordSense>>("senses");
    e.synonyms = r.optional<QList<SynonymEntry>>("synonyms");
    e.antonyms = r.optional<QList<SynonymEntry>>("antonyms");
    e.collocations = r.optional<QList<Collocation>>("collocations");
    e.idioms = r.optional<QList<Collocation>>("idioms");
    e.usageNotes = r.optional<QString>("usageNotes");
    e.commonMistakes = r.optional<QString>("commonMistakes");
    e.memoryTip = r.optional<QString>("memoryTip");
    e.falseFriends = r.optional<QList<SynonymEntry>>("falseFriends");
    e.conjugations = r.optional<QMap<QString, QString>>("conjugations");
    e.gender = r.optional<QString>("gender");
    e.plural = r.optional<QString>("plural");
    e.pronunciationTip = r.optional<QString>("pronunciationTip");
    return e;
}

WordCardData WordCardData::fromJson(const json::Reader &r)
{
    // No member is required, so even an empty object decodes to a card, one with everything
    // absent.
    WordCardData c;
    c.word = r.optional<QString>("word");
    c.pronunciationUk = r.optional<QString>("pronunciationUk");
    c.pronunciationUs = r.optional<QString>("pronunciationUs");
    c.examples = r.optional<QList<ExampleSentence>>("examples");
    c.extras = r.optional<WordExtras>("extras");
    return c;
}

WordChat WordChat::fromJson(const json::Reader &r)
{
    WordChat c;
    // Only the id and the word are required; unlike in WordCardData, a chat without its word
    // fails.
    c.id = r.required<QString>("id");
    c.word = r.required<QString>("word");
    c.language = r.optional<QString>("language");
    c.languageCode = r.optional<QString>("languageCode");
    c.shortDefinition = r.optional<QString>("shortDefinition");
    c.nativeLanguageCode = r.optional<QString>("nativeLanguageCode");
    c.pronunciationUk = r.optional<QString>("pronunciationUk");
    c.pronunciationUs = r.optional<QString>("pronunciationUs");
    c.relatedWords = r.optional<QList<RelatedWord>>("relatedWords");
    c.examples = r.optional<QList<ExampleSentence>>("examples");
    c.explainLikeChild = r.optional<QString>("explainLikeChild");
    c.extras = r.optional<WordExtras>("extras");
    return c;
}

WordChatMessage WordChatMessage::fromJson(const json::Reader &r)
{
    // Three strings in declaration order: id, role, content. The role is not checked, so an
    // unknown one decodes and isFromLearner() is false for it.
    return {r.required<QString>("id"), r.required<QString>("role"), r.required<QString>("content")};
}

namespace {
size_t hashOptional(const std::optional<QString> &s, size_t seed)
{
    // Changing the seed for an absent text keeps it apart from an empty one, which operator== also
    // treats as different. The "::" is needed for the plain int, as this namespace's own qHash
    // overloads would hide Qt's.
    return s ? ::qHash(*s, seed) : ::qHash(0, seed ^ 0x51ed27u);
}
} // namespace

size_t qHash(const ExampleSentence &v, size_t seed)
{
    // The hash of the text is the seed for the translation, so both members and their order count.
    // The next three overloads chain in the same way.
    return hashOptional(v.translation, ::qHash(v.text, seed));
}

size_t qHash(const SynonymEntry &v, size_t seed)
{
    return hashOptional(v.note, ::qHash(v.word, seed));
}

size_t qHash(const Collocation &v, size_t seed)
{
    return hashOptional(v.meaning, ::qHash(v.phrase, seed));
}

size_t qHash(const RelatedWord &v, size_t seed)
{
    return hashOptional(v.pos, ::qHash(v.word, seed));
}

size_t qHash(const WordSense &v, size_t seed)
{
    seed = hashOptional(v.partOfSpeech, seed);
    seed = hashOptional(v.translation, seed);
    seed = hashOptional(v.definition, seed);
    // An absent list mixes in a 1 where a present one runs over its items, so that absent and
    // empty lists differ in hash as they do in comparison.
    return v.examples ? qHashRange(v.examples->begin(), v.examples->end(), seed) : ::qHash(1, seed);
}

size_t qHash(const WordChatMessage &v, size_t seed)
{
    // The content takes part, so a message whose text changes has to be inserted anew in a hash
    // container.
    return qHashMulti(seed, v.id, v.role, v.content);
}

} // namespace vesk::wordcard
