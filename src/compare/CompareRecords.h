#pragma once

#include "core/json/Json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The comparison of one of the learner's words with another term, as the back end answers it.
// Texts are kept exactly as sent (nothing trimmed, dates stay text). Members may come in
// snake_case or camelCase; a required member that is missing, null or of the wrong kind fails
// the whole answer, nested records included.
namespace vesk::compare {

// One of the two terms, with the back end's translation.
struct CompareTerm
{
    QString word;
    QString translation;
    bool operator==(const CompareTerm &) const = default;
    static CompareTerm fromJson(const json::Reader &r);
};

// The details of one term.
struct CompareSide
{
    QString emoji;
    QString meaning;
    QString example;
    QString exampleTranslation;
    bool operator==(const CompareSide &) const = default;
    static CompareSide fromJson(const json::Reader &r);
};

// The details: `a` is the learner's word, `b` the other term.
struct CompareDetails
{
    CompareSide a;
    CompareSide b;
    QString memoryTip;
    std::optional<bool> unrelated; // the two terms have nothing to compare
    bool operator==(const CompareDetails &) const = default;
    static CompareDetails fromJson(const json::Reader &r);
};

// One comparison. Its id is also the id of the saved comparison the back end made from it.
struct CompareResult
{
    QString id;
    CompareTerm from;
    CompareTerm to;
    QString intro;
    QString a;
    QString b;
    std::optional<CompareDetails> details;
    QString createdAt;

    bool isUnrelated() const { return details && details->unrelated.value_or(false); }
    bool operator==(const CompareResult &) const = default;
    static CompareResult fromJson(const json::Reader &r);
};

// One saved comparison as the list call returns it.
struct CompareSession
{
    QString id;
    QString fromWord;
    QString fromTranslation;
    QString toText;
    QString toTranslation;
    QString intro;
    QString createdAt;
    bool operator==(const CompareSession &) const = default;
    static CompareSession fromJson(const json::Reader &r);
};

// What a comparison request sends: exactly these two members, an empty text too.
struct CompareBody
{
    QString fromWordId;
    QString toText;
    QJsonObject toJson() const;
};

size_t qHash(const CompareTerm &t, size_t seed = 0);
size_t qHash(const CompareSide &s, size_t seed = 0);
size_t qHash(const CompareDetails &d, size_t seed = 0);
size_t qHash(const CompareResult &r, size_t seed = 0);
size_t qHash(const CompareSession &s, size_t seed = 0);

} // namespace vesk::compare
