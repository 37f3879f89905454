#include "wordcard/AddToWords.h"

#include "core/i18n/Localization.h"
#include "core/net/CreateOnce.h"
#include "core/net/FailureText.h"
#include "words/WordsStore.h"

#include <QPointer>
#include <QSet>

namespace vesk::wordcard {

namespace {

// Creates the word; when the answer was lost on the way back, the list says whether it was made:
// a word with the term and translation that the list did not hold before.
QCoro::Task<words::AddWordResult> createWordOnce(words::WordWriteBody body, const QPointer<words::WordsStore> &store,
                                                 APIClient &client)
{
    QSet<QString> known;
    if (store)
        for (const words::Word &w : store->words())
            known.insert(w.id);
    return createOnce<words::AddWordResult>(
        [body, &client] { return words::WordsAPI::createWord(body, client); },
        [body, known, &client]() -> QCoro::Task<QList<words::AddWordResult>> {
            const QList<words::Word> listed = co_await words::WordsAPI::fetchWords(client);
            QList<words::AddWordResult> made;
            for (const words::Word &w : listed)
                if (!known.contains(w.id) && w.word == body.word && w.translation == body.translation)
                    made.append(words::AddWordResult{w.id});
            co_return made;
        },
        [](const words::AddWordResult &) { return true; });
}

// "Word added" and the word, in the interface language of the moment it is read.
Phrase wordAdded(const QString &word)
{
    return Phrase::of([word]() -> QString {
        return localized(QStringLiteral("words.wordAdded")) + QStringLiteral(" \"") + word + QLatin1Char('"');
    });
}

} // namespace

QCoro::Task<> addToWords(QString text, words::WordsStore *store, Toaster toast, APIClient &client)
{
    QPointer<words::WordsStore> storeRef(store);
    auto report = [&toast](const std::exception &e) {
        if (toast && !isCancellation(e))
            toast(failurePhrase(e), true);
    };

    words::TranslateResult translated;
    try {
        translated = co_await words::WordsAPI::translate(std::move(text), client);
    } catch (const std::exception &e) {
        report(e);
        co_return;
    }

    words::WordWriteBody body;
    body.word = translated.word;
    body.translation = translated.translation;
    body.status = words::WordStatus::New;
    body.progress = 0;
    try {
        co_await createWordOnce(std::move(body), storeRef, client);
    } catch (const std::exception &e) {
        report(e);
        co_return;
    }

    if (storeRef)
        co_await storeRef->load(true);
    if (toast) {
        const Phrase added = wordAdded(translated.word);
        toast(added, false);
    }
    // Not awaited: the card is prepared in the background.
    words::WordsAPI::requestWordCard(translated.word, client);
}

} // namespace vesk::wordcard
