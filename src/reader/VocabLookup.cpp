/*
 * Turns dictionary and expression answers into entries, and finds a term among the stored words by
 * its normalised key.
 */
#include "reader/VocabLookup.h"

#include "core/text/Text.h"

namespace vesk::reader {

VocabLookupEntry VocabLookupEntry::fromLookup(const books::WordLookup &answer)
{
    if (!answer.found || !answer.translation)
        return unknown();
    // Details missing from the answer become empty strings, but a missing contrast stays absent.
    return available(*answer.translation, answer.explain.value_or(QString()), answer.example.value_or(QString()),
                     answer.falseFriendContrast);
}

VocabLookupEntry VocabLookupEntry::fromExpression(const books::ExpressionResult &result)
{
    return available(result.translation, result.explain.value_or(QString()), result.example.value_or(QString()),
                     result.falseFriendContrast);
}

QString lookupKey(const QString &term)
{
    return text::normalizedTerm(term);
}

// The pointer leads into `words` and holds only while that list lives unchanged.
const words::Word *storedWordFor(const QList<words::Word> &words, const QString &term)
{
    const QString key = lookupKey(term);
    // An empty key would equal that of a stored word with blank text, so a blank term matches
    // nothing.
    if (key.isEmpty())
        return nullptr;
    for (const words::Word &w : words)
        if (lookupKey(w.word) == key)
            return &w;
    return nullptr;
}

QString addedToWordsText(const QString &term)
{
    return QStringLiteral("Added \"%1\" to Words").arg(term);
}

QString alreadyInWordsText(const QString &term)
{
    return QStringLiteral("\"%1\" is already in your Words").arg(term);
}

} // namespace vesk::reader
