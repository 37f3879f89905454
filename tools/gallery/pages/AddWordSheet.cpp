// Gallery pages of the add-word sheet: the discover words with nothing typed, the exact match of
// a typed word, and the card of a text that isn't English with its suggestions. The answers come
// from a scripted back end inside the gallery.
#include "../Gallery.h"
#include "../ScriptedBackend.h"

#include "addword/ui/AddWordFlow.h"
#include "addword/ui/AddWordSearchView.h"
#include "books/BooksStore.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"
#include "ui/ThemeFollow.h"
#include "words/WordsStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>

using namespace vesk::test;

namespace vesk::gallery {

namespace {

QJsonObject hit(const char *word, const char *translation)
{
    return {{"word", QString::fromUtf8(word)}, {"translation", QString::fromUtf8(translation)}};
}

// The stores are built on the backend's client, so backend is declared first: it is constructed
// before them and destroyed after them. The answers are scripted in the constructor, before a
// sheet can ask for them.
struct AddWordBed
{
    ScriptedBackend backend;
    std::unique_ptr<words::WordsStore> words;
    std::unique_ptr<books::BooksStore> books;

    AddWordBed()
    {
        words = std::make_unique<words::WordsStore>(*backend.client);
        books = std::make_unique<books::BooksStore>(*backend.client);
        FakeBackend &fake = backend.fake;
        fake.on("GET", "/vocabulary/random", Response::data(QJsonArray{
            hit("serendipity", "счастливая случайность"), hit("lighthouse", "маяк"), hit("daunting", "пугающий"),
            hit("yearn", "тосковать"), hit("vivid", "яркий"), hit("piece of cake", "проще простого"),
            hit("resilient", "стойкий"), hit("wisdom", "мудрость"), hit("thunder", "гром"), hit("keen", "увлечённый")}));
        // The first entry equals the match page's "Serendipity" apart from the capital letter.
        fake.on("GET", "/vocabulary/search", Response::data(QJsonArray{
            hit("serendipity", "счастливая случайность"), hit("serene", "безмятежный"), hit("serenity", "спокойствие")}));
        fake.on("GET", "/books", Response::data(QJsonArray{QJsonObject{{"id", "b1"}, {"title", "The Little Prince"}},
                                                            QJsonObject{{"id", "b2"}, {"title", "Dune"}}}));
        fake.on("GET", "/words", Response::data(QJsonArray()));
        fake.on("POST", "/words/quick", Response::data(QJsonObject{
            {"status", "not_english"}, {"suggestions", QJsonArray{hit("word", "слово"), hit("world", "мир")}}}));
    }

    QWidget *build(const QString &initialQuery)
    {
        auto *host = new QWidget;
        vesk::ui::fillBackground(host, vesk::ui::ColorToken::Background);
        vesk::ui::markSheetHost(host);
        auto *flow = new addword::ui::AddWordFlow(
            {backend.client.get(), words.get(), books.get(), nullptr, nullptr, nullptr, &pageDefaults()}, initialQuery);
        // main resizes the host only after build() returns, so it gets the page's size here,
        // before the sheet is presented over it.
        host->resize(900, 820);
        vesk::ui::Sheet::present(host, flow);
        // Stored as a plain QObject pointer, the type searchOf() reads back before it casts to
        // AddWordFlow.
        host->setProperty("veskFlow", QVariant::fromValue<QObject *>(flow));
        return host;
    }
};

// Made on the first call, which comes from a page's build function and so after QApplication
// exists, not during registration. The pages here share it in both appearances, so what one page
// changes in the stores is there for the next. It is never deleted, so its teardown can't run
// after QApplication is gone.
AddWordBed &bed()
{
    static AddWordBed *instance = new AddWordBed;
    return *instance;
}

// The cast is unchecked, so the host must come from AddWordBed::build().
addword::ui::AddWordSearchView *searchOf(QWidget *host)
{
    return static_cast<addword::ui::AddWordFlow *>(host->property("veskFlow").value<QObject *>())->searchView();
}

void registerAddWordPages(Registry &registry)
{
    const QSize size(900, 820);
    registry.add({QStringLiteral("add-word-discover"), size, [] { return bed().build({}); },
                  [](QWidget *w) { settle(w); }});
    registry.add({QStringLiteral("add-word-match"), size, [] { return bed().build(QStringLiteral("Serendipity")); },
                  [](QWidget *w) { settle(w); }});
    registry.add({QStringLiteral("add-word-not-english"), size, [] { return bed().build(QStringLiteral("wrod")); },
                  [](QWidget *w) {
                      // The first wait lets the loads started by opening the sheet finish before
                      // the text is submitted; the second gives the answer time to arrive and be
                      // drawn. Together they take about 1.4 seconds.
                      settle(w, 600);
                      searchOf(w)->submit();
                      settle(w, 800);
                  }});
}

} // namespace

// AddWord.cpp has a function of the same name; the unnamed namespaces keep the two apart.
VESK_GALLERY_PAGES(registerAddWordPages)

} // namespace vesk::gallery
