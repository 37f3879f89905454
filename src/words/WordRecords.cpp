/*
 * Turns the JSON answers of the words API into plain records and hashes three of those records.
 * Each reader names its keys here, and reading a key as required or optional matches whether the
 * field is a std::optional. The hashes cover the same fields as the defaulted equality, so equal
 * records get equal hashes.
 */
#include "words/WordRecords.h"

namespace vesk::words {

SearchHit SearchHit::fromJson(const json::Reader &r)
{
    SearchHit h;
    h.term = r.required<QString>("term");
    h.translation = r.required<QString>("translation");
    h.category = r.optional<QString>("category");
    h.source = r.required<QString>("source");
    h.existingWordId = r.optional<QString>("existingWordId");
    return h;
}

// The braces fill the fields in declaration order and both are QString, so swapping them in the
// struct would still compile and put the id into query.
RecentSearch RecentSearch::fromJson(const json::Reader &r)
{
    return {r.required<QString>("id"), r.required<QString>("query")};
}

VocabHit VocabHit::fromJson(const json::Reader &r)
{
    VocabHit h;
    h.word = r.required<QString>("word");
    h.translation = r.required<QString>("translation");
    return h;
}

TranslateResult TranslateResult::fromJson(const json::Reader &r)
{
    TranslateResult t;
    t.word = r.required<QString>("word");
    t.translation = r.required<QString>("translation");
    t.detectedLang = r.optional<QString>("detectedLang");
    return t;
}

AddWordResult AddWordResult::fromJson(const json::Reader &r)
{
    return {r.optional<QString>("id")};
}

QuickAddResult QuickAddResult::fromJson(const json::Reader &r)
{
    QuickAddResult q;
    q.status = r.required<QString>("status");
    q.word = r.optional<Word>("word");
    q.suggestions = r.optional<QList<VocabHit>>("suggestions");
    q.from = r.optional<QString>("from");
    return q;
}

PracticeResult PracticeResult::fromJson(const json::Reader &r)
{
    PracticeResult p;
    p.word = r.required<Word>("word");
    p.gain = r.required<qint64>("gain");
    p.event = r.optional<QString>("event");
    return p;
}

// An absent category and an empty one are unequal but give the same text here, so has_value() is
// mixed in to tell them apart.
size_t qHash(const SearchHit &h, size_t seed)
{
    seed = qHashMulti(seed, h.term, h.translation, h.source);
    seed = qHashMulti(seed, h.category.value_or(QString()), h.category.has_value());
    return qHashMulti(seed, h.existingWordId.value_or(QString()), h.existingWordId.has_value());
}

size_t qHash(const RecentSearch &s, size_t seed)
{
    return qHashMulti(seed, s.id, s.query);
}

size_t qHash(const VocabHit &h, size_t seed)
{
    return qHashMulti(seed, h.word, h.translation);
}

} // namespace vesk::words
