#pragma once

#include "BackendFixture.h"
#include "TaskRunner.h"

#include "wordcard/ui/Services.h"
#include "words/WordsStore.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

// A fake back end with a client and a words store on it, and a log of the toasts shown.
namespace vesk::test {

struct WordCardFixture : BackendFixture
{
    std::unique_ptr<words::WordsStore> store;
    QList<QPair<QString, bool>> toasts;

    void start()
    {
        QVERIFY(startBackend());
        store = std::make_unique<words::WordsStore>(*client);
        toasts.clear();
    }
    void stop()
    {
        store.reset();
        stopBackend();
    }
    wordcard::Toaster toaster()
    {
        return [this](const Phrase &text, bool isError) { toasts.append({text.text(), isError}); };
    }
    // The store after a forced load of `words`.
    void loadWords(const QJsonArray &words)
    {
        fake->enqueue("GET", "/words", Response::data(words));
        QVERIFY(run(store->load(true)).ok());
    }
};

inline QJsonObject chatMessage(const QString &id, const QString &role, const QString &content)
{
    return {{"id", id}, {"role", role}, {"content", content}};
}

} // namespace vesk::test
