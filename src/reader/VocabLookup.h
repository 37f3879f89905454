#pragma once

#include "books/BookRecords.h"
#include "words/Word.h"

#include <QList>
#include <QString>

#include <optional>

// What the reader knows of a looked-up term, and how a term is matched against the learner's
// own words. Shared by the page's vocabulary list and the look-up panel.
namespace vesk::reader {

struct VocabLookupEntry
{
    // Failed: the dictionary could not be asked (no connection) or gave no usable answer; the
    // learner may ask again.
    enum class Status { Checking, Unknown, Available, Failed };

    Status status = Status::Checking;
    QString translation;
    QString explain;
    QString example;
    std::optional<books::FalseFriendContrast> contrast;
    bool unreachable = false; // with Failed: no answer came at all

    bool operator==(const VocabLookupEntry &) const = default;

    static VocabLookupEntry unknown() { return {Status::Unknown, {}, {}, {}, std::nullopt}; }
    static VocabLookupEntry failed(bool unreachable) { return {Status::Failed, {}, {}, {}, std::nullopt, unreachable}; }
    static VocabLookupEntry available(QString translation, QString explain = {}, QString example = {},
                                      std::optional<books::FalseFriendContrast> contrast = std::nullopt)
    {
        return {Status::Available, std::move(translation), std::move(explain), std::move(example), std::move(contrast)};
    }
    // A dictionary answer: available when found with a translation (an empty one counts),
    // else unknown.
    static VocabLookupEntry fromLookup(const books::WordLookup &answer);
    static VocabLookupEntry fromExpression(const books::ExpressionResult &result);
};

// The form two terms are compared by: trimmed, white space between words made one space,
// lower-cased. "Take  Off" and "take off" are one term.
QString lookupKey(const QString &term);

// The first of `words` whose text has the term's key, or null.
const words::Word *storedWordFor(const QList<words::Word> &words, const QString &term);

// The toasts of a successful save from the reader.
QString addedToWordsText(const QString &term);       // Added "term" to Words
QString alreadyInWordsText(const QString &term);     // "term" is already in your Words

inline constexpr auto kAddFailedText = "Couldn't save that word. Please try again.";
inline constexpr auto kLinkFailedText = "Couldn't link the word. Please try again.";

} // namespace vesk::reader
