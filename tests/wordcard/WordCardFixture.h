#pragma once

#include "MemorySecretStore.h"
#include "FakeBackend.h"
#include "TaskRunner.h"

#include "wordcard/Services.h"
#include "words/WordsStore.h"

#include <QJsonArray>
#include <QTest>

#include <memory>

// A fake back end with a client and a words store on it, and a log of the toasts shown.
namespace vesk::test {

struct WordCardBackend
{
    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<WordsStore> store;
    QList<QPair<QString, bool>> toasts;

    void start()
    {
        fake = std::make_unique<FakeBackend>();
        QVERIFY(fake->listen());
        client = std::make_unique<APIClient>(fake->baseUrl(), std::make_unique<vesk::test::MemorySecretStore>());
        store = std::make_unique<WordsStore>(client.get());
        toasts.clear();
    }
    void stop()
    {
        store.reset();
        client.reset();
        fake.reset();
    }
    wordcard::Toaster toaster()
    {
        return [this](const QString &text, bool isError) { toasts.append({text, isError}); };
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
