/*
 * Gives the Home tab's tests their scripted server data and builds and takes down what they run
 * on. The JSON helpers write the bodies that the fake back end sends. A test calls setUp, may
 * replace a scripted answer or sign a user in, and then passes stores() to a view. That call hands
 * out raw pointers, so the view has to be gone before tearDown.
 */
#pragma once

#include "support/TestServices.h"
#include "BackendFixture.h"

#include "auth/AuthStore.h"
#include "core/settings/Drafts.h"
#include "books/BooksStore.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/AppSettings.h"
#include "home/ui/BooksHomeView.h"
#include "words/WordsStore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

// The fake back end, a client for it (the stores', which the statistics use too),
// the four stores the Home tab reads and scripted answers for its calls.
namespace vesk::test {

inline QJsonObject bookJson(const QString &id, const QString &title, const QJsonObject &changes = {})
{
    QJsonObject b{{"id", id}, {"title", title}};
    // Inserting under a key already there replaces its value, so changes can override the id or
    // title as well as add fields.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        b.insert(it.key(), it.value());
    return b;
}

inline QJsonObject pageJson(const QString &id, const QString &bookId, int num, const QString &text)
{
    return {{"id", id}, {"bookId", bookId}, {"pageNum", num}, {"text", text}, {"vocab", QJsonArray()}};
}

inline QJsonObject statsJson(int streak)
{
    return {{"wordsCount", 3}, {"reviewsCount", 4}, {"streak", streak}, {"weeklyDelta", 1}, {"heatmap", QJsonArray()}};
}

struct HomeFixture : BackendFixture
{
    Drafts drafts; // outlives the store
    std::unique_ptr<auth::AuthStore> auth;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<words::WordsStore> words;
    std::unique_ptr<books::BooksStore> books;

    bool setUp()
    {
        if (!startBackend())
            return false;
        // The stores are built on *client, which is there only once startBackend has succeeded.
        auth = std::make_unique<auth::AuthStore>(*client, drafts);
        settings = std::make_unique<AppSettings>(test::testDefaults(), Localization::shared());
        words = std::make_unique<words::WordsStore>(*client);
        books = std::make_unique<books::BooksStore>(*client);
        fake->on("GET", "/words", Response::data(QJsonArray()));
        fake->on("GET", "/reviews/stats", Response::data(statsJson(5)));
        fake->on("GET", "/books", Response::data(QJsonArray()));
        return true;
    }

    // Takes things down in the reverse of setUp, so that the stores go before the client they
    // refer to. Localization is shared by the whole process, so a test that switched to Russian
    // would otherwise leave it to the next one.
    void tearDown()
    {
        books.reset();
        words.reset();
        settings.reset();
        auth.reset();
        stopBackend();
        Localization::shared().setCurrentLang(AppLang::en);
    }

    home::ui::HomeStores stores() const { return {client.get(), auth.get(), settings.get(), words.get(), books.get()}; }

    void signIn(const QString &name, const QString &email)
    {
        auth::AuthUser user;
        user.id = QStringLiteral("u1");
        user.name = name;
        user.email = email;
        auth->setUser(user);
    }
};

} // namespace vesk::test
