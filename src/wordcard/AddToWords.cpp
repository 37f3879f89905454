#include "wordcard/AddToWords.h"

#include "core/i18n/Localization.h"
#include "words/WordsStore.h"

#include <QPointer>

namespace vesk::wordcard {

QCoro::Task<> addToWords(QString text, words::WordsStore *store, Toaster toast, APIClient &client)
{
    QPointer<words::WordsStore> storeRef(store);
    auto report = [&toast](const std::exception &e) {
        if (toast && !isCancellation(e))
            toast(describe(e), true);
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
        co_await words::WordsAPI::createWord(std::move(body), client);
    } catch (const std::exception &e) {
        report(e);
        co_return;
    }

    if (storeRef)
        co_await storeRef->load(true);
    if (toast)
        toast(localized(QStringLiteral("words.wordAdded")) + QStringLiteral(" \"") + translated.word
                  + QLatin1Char('"'),
              false);
    // Not awaited: the card is prepared in the background.
    words::WordsAPI::requestWordCard(translated.word, client);
}

} // namespace vesk::wordcard
