#pragma once

#include "support/TestServices.h"
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "books/BookFixture.h"
#include "words/WordFixture.h"

#include "books/BooksStore.h"
#include "core/net/APIClient.h"
#include "core/settings/AppSettings.h"
#include "core/settings/Defaults.h"
#include "reader/ui/ReaderServices.h"
#include "ui/Sheets.h"
#include "ui/Toasts.h"
#include "words/WordsStore.h"

#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>

// The reader's screens over a fake back end: the stores, the toasts and a window that hosts
// sheets. The learner's words start empty unless a test says otherwise.
namespace vesk::test {

inline QJsonObject vocabJson(const QString &id, const QString &term, const QString &category = {})
{
    QJsonObject o{{"id", id}, {"term", term}};
    if (!category.isEmpty())
        o.insert("category", category);
    return o;
}

struct ReaderScreenFixture : BackendFixture
{
    std::unique_ptr<books::BooksStore> books;
    std::unique_ptr<words::WordsStore> words;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<vesk::ui::ToastCenter> toasts = std::make_unique<vesk::ui::ToastCenter>();
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    vesk::ui::RemoteImages *images = nullptr; // the page photos' loader, when a test gives one

    ReaderScreenFixture()
    {
        // Outside Q_ASSERT: a release build of the tests must listen too.
        [[maybe_unused]] const bool listening = startBackend();
        Q_ASSERT(listening);
        books = std::make_unique<books::BooksStore>(*client);
        words = std::make_unique<words::WordsStore>(*client);
        settings = std::make_unique<AppSettings>(test::testDefaults(), Localization::shared());
        fake->on("GET", "/words", Response::data(QJsonArray{}));
        host->resize(1400, 900);
        vesk::ui::markSheetHost(host.get());
        host->show();
    }
    ~ReaderScreenFixture()
    {
        host.reset();
        words.reset();
        books.reset();
        stopBackend();
    }

    reader::ui::ReaderServices services() const
    {
        reader::ui::ReaderServices s;
        s.books = books.get();
        s.words = words.get();
        s.settings = settings.get();
        s.toast = toasts.get();
        s.client = client.get();
        s.images = images;
        s.defaults = &testDefaults();
        // A bar that only names its sentence (the real one has tests of its own).
        s.peekBar = [](const sentences::PeekTarget &target, reader::ui::PeekActions) -> QWidget * {
            auto *bar = new QLabel(target.sentence.text);
            bar->setObjectName(QStringLiteral("sentenceBar"));
            return bar;
        };
        return s;
    }

    // The learner's words, loaded into the store.
    void storeWords(const QJsonArray &list)
    {
        fake->on("GET", "/words", Response::data(list));
        QVERIFY(run(words->load(true)).ok());
    }
    // Book b1 with these pages, loaded into the books store.
    void storeBook(const QJsonArray &pages, const QJsonObject &extra = {})
    {
        fake->enqueue("GET", "/books/b1", Response::data(detailJson("b1", pages, extra)));
        QVERIFY(run(books->loadDetail("b1", false)).ok());
    }

    QString toastText() const { return toasts->current() ? toasts->current()->text : QString(); }
    bool toastIsError() const { return toasts->current() && toasts->current()->isError; }
};

} // namespace vesk::test
