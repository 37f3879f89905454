/*
 * Sends a quick add through createOnce, together with a lookup that fetches the word list and
 * picks the entries with the same text whose ids are not in `known`. knownWordIds() takes that
 * snapshot of ids, so it has to run before the request goes out.
 */
#include "addword/QuickAdd.h"

#include "core/net/CreateOnce.h"
#include "words/WordsAPI.h"
#include "words/WordsStore.h"

namespace vesk::addword {

namespace {
// Trims the ends, turns inner runs of whitespace into one space and folds case: " Give  Up" and
// "give up" compare equal.
QString folded(const QString &text)
{
    return text.simplified().toCaseFolded();
}
} // namespace

QCoro::Task<words::QuickAddResult> quickAddOnce(QString word, std::optional<QString> bookId, QSet<QString> known,
                                                APIClient &client)
{
    return createOnce<words::QuickAddResult>(
        [word, bookId, &client] { return words::WordsAPI::quickAdd(word, bookId, client); },
        [word, known, &client]() -> QCoro::Task<QList<words::QuickAddResult>> {
            const QList<words::Word> listed = co_await words::WordsAPI::fetchWords(client);
            const QString wanted = folded(word);
            QList<words::QuickAddResult> saved;
            for (const words::Word &w : listed) {
                if (!known.contains(w.id) && folded(w.word) == wanted)
                    saved.append(words::QuickAddResult{QStringLiteral("saved"), w, std::nullopt, std::nullopt});
            }
            co_return saved;
        },
        [](const words::QuickAddResult &) { return true; });
}

QSet<QString> knownWordIds(const words::WordsStore *store)
{
    QSet<QString> known;
    // Without a store the set stays empty, so no listed word is ruled out by its id.
    if (store) {
        for (const words::Word &w : store->words())
            known.insert(w.id);
    }
    return known;
}

} // namespace vesk::addword
