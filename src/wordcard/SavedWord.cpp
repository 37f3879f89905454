/*
 * Looks up a saved entry by scanning the list in order, comparing the folded term with each folded
 * word until one matches.
 */
#include "wordcard/SavedWord.h"

namespace vesk::wordcard {

namespace {
QString folded(const QString &s)
{
    // Composing makes "e" plus a combining acute equal to the single character "é".
    return s.normalized(QString::NormalizationForm_C).toLower();
}
} // namespace

std::optional<words::Word> savedWordFor(const QList<words::Word> &words, const QString &term)
{
    const QString key = folded(term);
    for (const words::Word &w : words) {
        if (folded(w.word) == key)
            return w;
    }
    return std::nullopt;
}

std::optional<QString> savedTranslationFor(const QList<words::Word> &words, const QString &term)
{
    const QString key = folded(term);
    for (const words::Word &w : words) {
        // A match without a translation does not end the search, so a later duplicate can supply
        // it.
        if (!w.translation.isEmpty() && folded(w.word) == key)
            return w.translation;
    }
    return std::nullopt;
}

} // namespace vesk::wordcard
