/*
 * Builds the comparison records from JSON, nested ones through their own fromJson, and hashes
 * them. The hashes cover the members that the defaulted equality compares, so equal records hash
 * alike. A new member has to be added to both the reading and the hash.
 */
#include "compare/CompareRecords.h"

#include <QHashFunctions>

namespace vesk::compare {

CompareTerm CompareTerm::fromJson(const json::Reader &r)
{
    // The values fill the members in the order the struct declares them. Both are strings, so
    // swapping the declarations would swap word and translation without a compile error.
    return {r.required<QString>("word"), r.required<QString>("translation")};
}

CompareSide CompareSide::fromJson(const json::Reader &r)
{
    // Four strings in declaration order again: emoji, meaning, example, exampleTranslation.
    return {r.required<QString>("emoji"), r.required<QString>("meaning"), r.required<QString>("example"),
            r.required<QString>("exampleTranslation")};
}

CompareDetails CompareDetails::fromJson(const json::Reader &r)
{
    return {r.required<CompareSide>("a"), r.required<CompareSide>("b"), r.required<QString>("memoryTip"),
            r.optional<bool>("unrelated")};
}

CompareResult CompareResult::fromJson(const json::Reader &r)
{
    CompareResult c;
    c.id = r.required<QString>("id");
    c.from = r.required<CompareTerm>("from");
    c.to = r.required<CompareTerm>("to");
    c.intro = r.required<QString>("intro");
    c.a = r.required<QString>("a");
    c.b = r.required<QString>("b");
    // A result without details is valid, and isUnrelated() is then false.
    c.details = r.optional<CompareDetails>("details");
    c.createdAt = r.required<QString>("createdAt");
    return c;
}

CompareSession CompareSession::fromJson(const json::Reader &r)
{
    CompareSession s;
    s.id = r.required<QString>("id");
    s.fromWord = r.required<QString>("fromWord");
    s.fromTranslation = r.required<QString>("fromTranslation");
    s.toText = r.required<QString>("toText");
    s.toTranslation = r.required<QString>("toTranslation");
    s.intro = r.required<QString>("intro");
    s.createdAt = r.required<QString>("createdAt");
    return s;
}

QJsonObject CompareBody::toJson() const
{
    return json::Writer().put("fromWordId", fromWordId).put("toText", toText).object();
}

size_t qHash(const CompareTerm &t, size_t seed)
{
    return qHashMulti(seed, t.word, t.translation);
}

size_t qHash(const CompareSide &s, size_t seed)
{
    return qHashMulti(seed, s.emoji, s.meaning, s.example, s.exampleTranslation);
}

size_t qHash(const CompareDetails &d, size_t seed)
{
    // The three states of the flag stay apart: absent gives 0, false gives 1, true gives 2.
    return qHashMulti(seed, d.a, d.b, d.memoryTip, d.unrelated ? int(*d.unrelated) + 1 : 0);
}

size_t qHash(const CompareResult &r, size_t seed)
{
    // Missing details add a plain 0 in place of their hash.
    return qHashMulti(seed, r.id, r.from, r.to, r.intro, r.a, r.b,
                      r.details ? qHash(*r.details) : size_t(0), r.createdAt);
}

size_t qHash(const CompareSession &s, size_t seed)
{
    return qHashMulti(seed, s.id, s.fromWord, s.fromTranslation, s.toText, s.toTranslation, s.intro, s.createdAt);
}

} // namespace vesk::compare
