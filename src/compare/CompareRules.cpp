/*
 * Pure functions over the word list, the saved comparisons and the typed text. Typed text goes
 * through typedText() first, so the filter, the typed entry and the saved list agree on what
 * counts as empty.
 */
#include "compare/CompareRules.h"

#include "core/text/Text.h"

namespace vesk::compare {

QString typedText(const QString &query)
{
    return text::trimmedWhitespaceAndNewlines(query);
}

QList<words::Word> suggestions(const QList<words::Word> &words, const words::Word &own, const QString &query)
{
    const QString q = typedText(query).toLower();
    QList<words::Word> out;
    for (const words::Word &w : words) {
        if (w.id == own.id || w.translation.isEmpty() || w.language != QLatin1String("en"))
            continue;
        if (!q.isEmpty() && !w.word.contains(q, Qt::CaseInsensitive))
            continue;
        out.append(w);
        // Tested after the append, so the list stops at exactly kMaxSuggestions.
        if (out.size() == kMaxSuggestions)
            break;
    }
    return out;
}

bool canCompareTyped(const QString &query, const words::Word &own, const QList<words::Word> &suggestions)
{
    const QString t = typedText(query);
    if (t.isEmpty())
        return false;
    const QString lower = t.toLower();
    if (lower == own.word.toLower())
        return false;
    // Only the suggestions handed in are searched: a word that the limit cut off counts as not
    // listed, and its text may be compared as typed.
    for (const words::Word &w : suggestions) {
        if (w.word.toLower() == lower)
            return false;
    }
    return true;
}

QList<CompareSession> wordSessions(const QList<CompareSession> &sessions, const QString &term)
{
    const QString key = term.toLower();
    QList<CompareSession> out;
    for (const CompareSession &s : sessions) {
        if (s.fromWord.toLower() == key)
            out.append(s);
    }
    return out;
}

bool showsSaved(const QString &query)
{
    return typedText(query).isEmpty();
}

QString upperFirst(const QString &word)
{
    // A grapheme can take several code units: an "e" followed by a combining accent has size 2,
    // and the rest then starts at index 2.
    const QString first = text::graphemePrefix(word, 1);
    return first.toUpper() + word.mid(first.size());
}

} // namespace vesk::compare
