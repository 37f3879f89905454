#include "wordcard/SavedWord.h"

namespace vesk::wordcard {

namespace {
QString folded(const QString &s)
{
    return s.normalized(QString::NormalizationForm_C).toLower();
}
} // namespace

std::optional<Word> savedWordFor(const QList<Word> &words, const QString &term)
{
    const QString key = folded(term);
    for (const Word &w : words) {
        if (folded(w.word) == key)
            return w;
    }
    return std::nullopt;
}

std::optional<QString> savedTranslationFor(const QList<Word> &words, const QString &term)
{
    const QString key = folded(term);
    for (const Word &w : words) {
        if (!w.translation.isEmpty() && folded(w.word) == key)
            return w.translation;
    }
    return std::nullopt;
}

} // namespace vesk::wordcard
