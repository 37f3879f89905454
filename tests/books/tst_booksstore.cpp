/*
 * Runs BooksStore over a fake backend and checks what its list of books, its cached book details
 * and its signals do after each answer. Changes such as renaming, adding or deleting go through
 * one table: a row seeds the store, performs one operation against a set answer and states the
 * complete list and detail that must result. Separate tests cover loading, lost answers, the error
 * text in two languages and reset. Every test gets a new store over a new client, and seeding ends
 * by clearing the recorded requests so that counts start from zero.
 */
#include "BookFixture.h"
#include "BackendFixture.h"
#include "TaskRunner.h"

#include "books/BooksStore.h"
#include "core/i18n/Localization.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace vesk;
using namespace vesk::books;
using namespace vesk::test;

namespace {

// Expected lists take the same way through the decoder as real answers, so the tests compare Book
// values and not JSON. Two spellings of one book are equal here.
QList<Book> decodeBooks(const QJsonArray &list)
{
    return APIClient::decodeEnvelope<QList<Book>>(QJsonDocument(QJsonObject{{"data", list}}).toJson());
}

QList<BookPage> decodePages(const QJsonArray &pages)
{
    return APIClient::decodeEnvelope<QList<BookPage>>(QJsonDocument(QJsonObject{{"data", pages}}).toJson());
}

using Operation = std::function<QCoro::Task<>(BooksStore &)>;

// One change made through the store, from a seeded list and (optionally) a cached detail.
struct ChangeCase
{
    const char *name;
    QJsonArray list;              // seeded list (empty: never loaded)
    std::optional<QJsonArray> pages; // seeded detail of b1 with these pages (none: not cached)
    Operation operation;
    QByteArray method;
    QString route;
    Response answer;
    // True means that the operation must end in an ApiError; the expected state below is checked
    // in either case.
    bool throws;
    // The complete list afterwards, order included, and not just the book that changed.
    QJsonArray expectedList;
    // Without a value, b1 must not be cached afterwards: a change to a book doesn't bring its
    // detail into the store.
    std::optional<QJsonArray> expectedPages;
    // Read only when expectedPages is set, and then without a check, so a row that gives pages has
    // to give the title too.
    std::optional<QString> expectedDetailTitle;
};

// The two books differ on purpose: b1 has a page count that agrees with twoPages, and b2 has none.
// The rows for b2 show what becomes of a missing count: 1 after a page is added, 0 after one is
// deleted.
const QJsonArray twoBooks{bookJson("b1", {{"page_count", 2}}), bookJson("b2")};
const QJsonArray twoPages{pageJson("p1", "b1", 1), pageJson("p2", "b1", 2)};

// Each row brings its own seed, so rows don't depend on one another. A failing answer expects the
// seeded state back unchanged, with one exception: a 404 on deleting a page counts as done.
const QList<ChangeCase> &changeCases()
{
    // Some rows in numbers. Adding to b1 takes its count from 2 to 3, and the new page goes last
    // even though its number is 0, so pages are appended and not sorted. Deleting p1 from p1, p2,
    // p1 leaves only p2, and the listed count goes from 2 to 1. A count of 0 stays 0 instead of
    // turning negative. Creating b2 when the list is b1, b2 gives b2, b1: the new record takes the
    // first place and the old entry goes, so no id is listed twice.
    static const QList<ChangeCase> cases{
        {"rename changes both copies", twoBooks, twoPages,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.rename("b1", "New"); }, "PATCH", "/books/:id", Response::empty(), false,
         {bookJson("b1", {{"page_count", 2}, {"title", "New"}}), bookJson("b2")}, twoPages, "New"},
        {"rename of a book only in the list", twoBooks, std::nullopt,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.rename("b2", "New"); }, "PATCH", "/books/:id", Response::empty(), false,
         {bookJson("b1", {{"page_count", 2}}), bookJson("b2", {{"title", "New"}})}, std::nullopt, std::nullopt},
        {"rename of a book only cached in details", {}, twoPages,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.rename("b1", "New"); }, "PATCH", "/books/:id", Response::empty(), false,
         {}, twoPages, "New"},
        {"rename refused changes nothing", twoBooks, twoPages,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.rename("b1", "New"); }, "PATCH", "/books/:id", Response::error(500, "x"), true,
         twoBooks, twoPages, "Book b1"},
        {"new cover", twoBooks, twoPages,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.setCover("b1", "u"); }, "PATCH", "/books/:id", Response::empty(), false,
         {bookJson("b1", {{"page_count", 2}, {"cover_url", "u"}}), bookJson("b2")}, twoPages, "Book b1"},
        {"added page is appended and counted", twoBooks, twoPages,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.addPage("b1", "t", std::nullopt); }, "POST", "/books/:id/pages",
         Response::data(pageJson("p0", "b1", 0)), false,
         {bookJson("b1", {{"page_count", 3}}), bookJson("b2")},
         QJsonArray{twoPages[0], twoPages[1], pageJson("p0", "b1", 0)}, "Book b1"},
        {"added page to an uncounted, uncached book", twoBooks, std::nullopt,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.addPage("b2", "t", std::nullopt); }, "POST", "/books/:id/pages",
         Response::data(pageJson("p9", "b2", 1)), false,
         {bookJson("b1", {{"page_count", 2}}), bookJson("b2", {{"page_count", 1}})}, std::nullopt, std::nullopt},
        {"added page refused", twoBooks, twoPages,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.addPage("b1", "t", std::nullopt); }, "POST", "/books/:id/pages",
         Response::error(500, "x"), true, twoBooks, twoPages, "Book b1"},
        {"deleted page goes, with every copy of its id", twoBooks,
         QJsonArray{pageJson("p1", "b1", 1), pageJson("p2", "b1", 2), pageJson("p1", "b1", 3)},
         [](BooksStore &s) -> QCoro::Task<> { co_await s.deletePage("b1", "p1"); }, "DELETE", "/books/:id/pages/:page",
         Response::empty(), false, {bookJson("b1", {{"page_count", 1}}), bookJson("b2")},
         QJsonArray{pageJson("p2", "b1", 2)}, "Book b1"},
        {"deleted page of an uncounted book gives 0", twoBooks, std::nullopt,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.deletePage("b2", "p1"); }, "DELETE", "/books/:id/pages/:page",
         Response::empty(), false, {bookJson("b1", {{"page_count", 2}}), bookJson("b2", {{"page_count", 0}})}, std::nullopt, std::nullopt},
        {"deleted page of a book counted 0 stays 0", QJsonArray{bookJson("b1", {{"page_count", 0}})}, std::nullopt,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.deletePage("b1", "p1"); }, "DELETE", "/books/:id/pages/:page",
         Response::empty(), false, QJsonArray{bookJson("b1", {{"page_count", 0}})}, std::nullopt, std::nullopt},
        {"delete refused keeps the page", twoBooks, twoPages,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.deletePage("b1", "p1"); }, "DELETE", "/books/:id/pages/:page",
         Response::error(500, "x"), true, twoBooks, twoPages, "Book b1"},
        {"delete of a page already gone (404) removes it", twoBooks, twoPages,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.deletePage("b1", "p1"); }, "DELETE", "/books/:id/pages/:page",
         Response::error(404, "Not found"), false, {bookJson("b1", {{"page_count", 1}}), bookJson("b2")},
         QJsonArray{twoPages[1]}, "Book b1"},
        {"edited page is replaced whole, the list untouched", twoBooks, twoPages,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.updatePageText("b1", "p2", "new"); }, "PATCH", "/books/:id/pages/:page",
         Response::data(pageJson("p2", "b1", 2, {{"text", "new"}, {"vocab", QJsonArray{QJsonObject{{"id", "v"}, {"term", "new"}}}}})),
         false, twoBooks,
         QJsonArray{twoPages[0], pageJson("p2", "b1", 2, {{"text", "new"}, {"vocab", QJsonArray{QJsonObject{{"id", "v"}, {"term", "new"}}}}})},
         "Book b1"},
        {"edited page of an uncached book changes nothing", twoBooks, std::nullopt,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.updatePageText("b1", "p2", "new"); }, "PATCH", "/books/:id/pages/:page",
         Response::data(pageJson("p2", "b1", 2)), false, twoBooks, std::nullopt, std::nullopt},
        {"created book goes first", twoBooks, std::nullopt,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.create("Dune", std::nullopt); }, "POST", "/books",
         Response::data(bookJson("b3")), false, {bookJson("b3"), twoBooks[0], twoBooks[1]}, std::nullopt, std::nullopt},
        {"created book already listed by a reload moves first, once", twoBooks, std::nullopt,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.create("Dune", std::nullopt); }, "POST", "/books",
         Response::data(bookJson("b2", {{"title", "Dune"}})), false, {bookJson("b2", {{"title", "Dune"}}), twoBooks[0]},
         std::nullopt, std::nullopt},
        {"created before any load is the only book", {}, std::nullopt,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.create("Dune", std::nullopt); }, "POST", "/books",
         Response::data(bookJson("b3")), false, {bookJson("b3")}, std::nullopt, std::nullopt},
        {"create refused", twoBooks, std::nullopt,
         [](BooksStore &s) -> QCoro::Task<> { co_await s.create("Dune", std::nullopt); }, "POST", "/books",
         Response::error(500, "x"), true, twoBooks, std::nullopt, std::nullopt},
    };
    return cases;
}

// The operation is taken by value, so the coroutine frame holds its own copy while it is
// suspended. The store is only pointed to and must outlive the run.
QCoro::Task<> runOperation(Operation op, BooksStore *store)
{
    co_await op(*store);
}

} // namespace

class TstBooksStore : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<BooksStore> store;

    // Brings the store to a known state through its own loading calls. An empty list means no load
    // at all, so loaded() stays false; that is how the rows about a book known only from its
    // details begin.
    void seed(const QJsonArray &list, const std::optional<QJsonArray> &pages)
    {
        if (!list.isEmpty()) {
            // Queued for a single use, so the seed doesn't answer a later request to the same
            // route; the test registers its own answer for that.
            fake->enqueue("GET", "/books", Response::data(list));
            QVERIFY(run(store->load(false)).ok());
            QVERIFY(store->loaded());
        }
        if (pages) {
            // The detail is always that of b1, and it is loaded without a touch, so no PATCH goes
            // out.
            fake->enqueue("GET", "/books/:id", Response::data(detailJson("b1", *pages)));
            QVERIFY(run(store->loadDetail("b1", false)).ok());
            QVERIFY(store->detail("b1"));
        }
        // The seeding requests must not count: changes() expects exactly one request after this
        // point.
        fake->clearRequests();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        store = std::make_unique<BooksStore>(*client);
    }
    void cleanup()
    {
        // The store was built over *client, so it goes before the backend is taken down, in the
        // reverse order of init().
        store.reset();
        stopBackend();
    }

    // An edit answered with a success that can't be read (a portal's HTML page, the wrong shape)
    // is not taken for done: the caller hears of it and keeps the text, and the page stays.
    void anUnreadableAnswerToAnEditIsAFailure()
    {
        // Both the list and the detail are seeded, because the last check reads the page from the
        // cached detail.
        seed(twoBooks, twoPages);
        fake->on("PATCH", "/books/:id/pages/:page", Response::text(200, "<html>portal</html>", "text/html"));
        const auto out = run(store->updatePageText("b1", "p2", "new"));
        QVERIFY(out.errorAs<ApiError>());
        QCOMPARE(out.errorAs<ApiError>()->kind(), ApiError::Kind::Decoding);
        // The text is still the one pageJson() gave the page, so the edit wasn't written into the
        // cache ahead of a readable answer.
        QCOMPARE(store->page("b1", "p2")->text, QStringLiteral("Text of p2"));
    }

    // A create whose answer was lost once the request had gone out looks again before it fails:
    // what the server made is the result, in the store once; when the server made nothing, the
    // create's own error stands. A book listed before with the same title, or a page held before
    // with the same text and photo, is not the new one.
    void aLostCreateAnswerIsLookedUp_data()
    {
        QTest::addColumn<bool>("page"); // a page added, else a book created
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("alikeBefore"); // a page with the same text and photo held before
        QTest::addRow("book made") << false << true << false;
        QTest::addRow("book not made") << false << false << false;
        QTest::addRow("page made") << true << true << false;
        QTest::addRow("page not made") << true << false << false;
        QTest::addRow("page not made, one alike held before") << true << false << true;
    }
    void aLostCreateAnswerIsLookedUp()
    {
        QFETCH(bool, page);
        QFETCH(bool, made);
        QFETCH(bool, alikeBefore);
        // The book already listed has the very title that is about to be created, so a look-up by
        // title alone would wrongly return b1.
        const QJsonArray books{bookJson("b1", {{"title", "Dune"}, {"page_count", 2}})};
        QJsonArray heldPages = twoPages;
        if (alikeBefore)
            heldPages.append(pageJson("p0", "b1", 3, {{"text", "t"}, {"photo_url", "u"}}));
        seed(books, heldPages);
        const QJsonObject newPage = pageJson("p3", "b1", 3, {{"text", "t"}, {"photo_url", "u"}});
        const QJsonObject newBook = bookJson("b3", {{"title", "Dune"}});
        // The request arrives and is recorded, but its answer is cut short. The client sees a
        // transport failure and can't tell whether the server made anything.
        Response cut = Response::data(page ? newPage : newBook);
        cut.dropAfter = 8;
        if (page) {
            fake->enqueue("POST", "/books/:id/pages", cut);
            QJsonArray pages = heldPages;
            // This page is in the server's answer in every page row, also when nothing was made.
            // It has the right text and is new to the store, but it has no photo, so it must not
            // pass for the page being added.
            pages.append(pageJson("p4", "b1", 4, {{"text", "t"}})); // the same text from another photo
            if (made)
                pages.append(newPage);
            fake->on("GET", "/books/:id", Response::data(detailJson("b1", pages)));
            const auto out = run(store->addPage("b1", "t", QStringLiteral("u")));
            QCOMPARE(out.ok(), made);
            // In the row "page made" the store holds two pages and the server lists four, yet the
            // store ends with three: p3 is taken over and p4 is not. In the rows where nothing was
            // made the number held stays as it was.
            QCOMPARE(store->detail("b1")->pages.size(), heldPages.size() + (made ? 1 : 0));
            if (made)
                QCOMPARE(out.value->id, QStringLiteral("p3"));
            else
                QVERIFY(out.errorAs<TransportError>());
            // The look-up is a GET and the POST isn't repeated, since a second one could make the
            // page twice.
            QCOMPARE(fake->count("POST", "/books/b1/pages"), 1);
        } else {
            fake->enqueue("POST", "/books", cut);
            QJsonArray listed = books;
            if (made)
                listed.prepend(newBook);
            fake->on("GET", "/books", Response::data(listed));
            const auto out = run(store->create("Dune", std::nullopt));
            QCOMPARE(out.ok(), made);
            // When the book was made, b3 joins b1 once although the title is the same; otherwise
            // b1 stays alone.
            QCOMPARE(store->books().size(), made ? 2 : 1);
            if (made) {
                QCOMPARE(out.value->id, QStringLiteral("b3"));
                QCOMPARE(store->books().first().id, QStringLiteral("b3"));
            } else {
                QVERIFY(out.errorAs<TransportError>());
            }
            QCOMPARE(fake->count("POST", "/books"), 1);
        }
    }

    // A row carries only its index into the static table. The name goes through "%s" because
    // addRow() takes a format string, in which a percent sign would otherwise have a meaning.
    void changes_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < changeCases().size(); ++i)
            QTest::addRow("%s", changeCases()[i].name) << i;
    }
    void changes()
    {
        QFETCH(int, index);
        const ChangeCase &c = changeCases()[index];
        seed(c.list, c.pages);
        // No operation may change the loaded state. A book created before any load puts an entry
        // in the list, but that doesn't make it a loaded list.
        const bool wasLoaded = store->loaded();
        fake->on(c.method, c.route, c.answer);
        // The spies are attached after seeding, so they record only the signals of the operation
        // itself.
        QSignalSpy listChanges(store.get(), &BooksStore::booksChanged);
        QSignalSpy detailChanges(store.get(), &BooksStore::detailChanged);
        // Copied, because the operation may alter the cached detail that detail() gives access to;
        // the comparison below needs the old values.
        const std::optional<BookWithPages> before = store->detail("b1") ? std::optional(*store->detail("b1")) : std::nullopt;

        const auto outcome = run(runOperation(c.operation, store.get()));
        // One request per change: the store works from the answer and doesn't reload. This holds
        // for refused changes too, so an error status, unlike a lost answer, starts no look-up.
        QCOMPARE(fake->requests().size(), 1);
        QCOMPARE(bool(outcome.error), c.throws);
        if (c.throws)
            QVERIFY(outcome.errorAs<ApiError>());

        QVERIFY(store->books() == decodeBooks(c.expectedList));
        // Ties the signal to a real difference in both directions. An edited page leaves the list
        // equal to its seed, so booksChanged must stay silent there, while a rename of a listed
        // book must announce itself.
        QCOMPARE(listChanges.isEmpty(), store->books() == decodeBooks(c.list));
        QCOMPARE(store->loaded(), wasLoaded);
        QCOMPARE(bool(store->detail("b1")), bool(c.expectedPages));
        if (c.expectedPages) {
            QVERIFY(store->detail("b1")->pages == decodePages(*c.expectedPages));
            QCOMPARE(store->detail("b1")->title, *c.expectedDetailTitle);
            const BookWithPages &after = *store->detail("b1");
            // Works out from pages, title and cover whether the detail differs from the copy taken
            // before; exactly one signal is due if it does and none if it doesn't. The refused
            // rename therefore expects 0.
            const bool changed = !(after.pages == before->pages) || after.title != before->title || after.coverUrl != before->coverUrl;
            QCOMPARE(detailChanges.size(), changed ? 1 : 0);
        } else {
            QVERIFY(detailChanges.isEmpty());
        }
    }

    void loadSendsOnceUnlessForced()
    {
        fake->on("GET", "/books", Response::data(twoBooks));
        QSignalSpy loading(store.get(), &BooksStore::isLoadingChanged);
        QSignalSpy listChanges(store.get(), &BooksStore::booksChanged);
        QVERIFY(run(store->load(false)).ok());
        QCOMPARE(loading.size(), 2); // true, then false
        QCOMPARE(listChanges.size(), 1);
        QVERIFY(run(store->load(false)).ok());
        // The second unforced load ended well without a request, because the list was loaded
        // already.
        QCOMPARE(fake->count("GET", "/books"), 1);

        // A forced reload of a list with books is silent, and an equal answer changes nothing.
        QVERIFY(run(store->load(true)).ok());
        // The forced load did send, but neither spy moved: the loading state wasn't shown, and the
        // equal answer didn't count as a change.
        QCOMPARE(fake->count("GET", "/books"), 2);
        QCOMPARE(loading.size(), 2);
        QCOMPARE(listChanges.size(), 1);
    }

    void failedFirstLoadIsQuiet()
    {
        fake->on("GET", "/books", Response::error(500, "x"));
        QSignalSpy loading(store.get(), &BooksStore::isLoadingChanged);
        // load() doesn't pass the error on to its caller. The failure has to be read from the
        // store, which is why the run is ok while loaded() stays false.
        QVERIFY(run(store->load(false)).ok());
        QCOMPARE(loading.size(), 2);
        QVERIFY(!store->isLoading());
        QVERIFY(!store->loaded());
        QVERIFY(store->books().isEmpty());
        // Not loaded: the next unforced load tries again.
        fake->on("GET", "/books", Response::data(twoBooks));
        QVERIFY(run(store->load(false)).ok());
        QCOMPARE(store->books().size(), 2);
        // A failed reload keeps the list.
        fake->on("GET", "/books", Response::text(200, "{}"));
        // The answer {} comes with status 200 but has no `data`, so this reload fails in decoding
        // and not by its status.
        QVERIFY(run(store->load(true)).ok());
        QCOMPARE(store->books().size(), 2);
        QVERIFY(store->loaded());
    }

    // What a failed first load says follows the interface language: the failed library still
    // on screen after a switch says it in the new language.
    void theLoadErrorFollowsTheLanguage()
    {
        Localization::shared().setCurrentLang(AppLang::en);
        // The language is shared by the whole process, and a failed check returns from the test
        // early. The guard puts English back in that case too, so later tests aren't affected.
        const auto restore = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        fake->on("GET", "/books", Response::error(500, "Internal")); // the server's own word is not the learner's
        QVERIFY(run(store->load(false)).ok());
        QVERIFY(store->loadFailed());
        QCOMPARE(store->loadError(), "Server error (500)");
        Localization::shared().setCurrentLang(AppLang::ru);
        // No second load happens between the two readings, so the text must be made when it is
        // asked for, from the kept status, and not stored as a finished sentence.
        QCOMPARE(store->loadError(), localized("network.serverError", {{"status", 500}}, AppLang::ru));
        // Without this line a Russian lookup that fell back to English would pass, as both sides
        // of the comparison above would fall back alike.
        QVERIFY(store->loadError() != "Server error (500)");
    }

    // A library longer in bytes than an ordinary answer may be (long titles, many books) is
    // listed whole.
    void aListLongerThanAnOrdinaryAnswerLoads()
    {
        // Twelve titles of 1 << 20 = 1,048,576 characters, each filled with one letter from b to
        // m. Every letter takes a single byte in UTF-8, so the answer is a little over 12 million
        // bytes long.
        QJsonArray list;
        for (int i = 1; i <= 12; ++i)
            list.append(bookJson(QStringLiteral("b%1").arg(i), {{"title", QString(1 << 20, QChar(u'a' + i))}}));
        fake->on("GET", "/books", Response::data(list));
        // Encoding, sending and reading 12 MB takes more than ten seconds in the sanitizer tree.
        QVERIFY(run(store->load(false), 60000).ok());
        QVERIFY(!store->loadFailed());
        QCOMPARE(store->books().size(), 12);
        // The last title is checked at full length, so an answer that was cut off or shortened
        // would show.
        QCOMPARE(store->books().last().title.size(), 1 << 20);
    }

    void createBeforeLoadLeavesTheListUnloaded()
    {
        fake->on("POST", "/books", Response::data(bookJson("b3")));
        QVERIFY(run(store->create("Dune", std::nullopt)).ok());
        // The created book is listed, yet the store still counts as not loaded. The unforced load
        // below therefore sends its request, and its answer replaces the list; b3 isn't in that
        // answer and goes.
        QVERIFY(!store->loaded());
        fake->on("GET", "/books", Response::data(twoBooks));
        QVERIFY(run(store->load(false)).ok());
        QVERIFY(store->books() == decodeBooks(twoBooks));
    }

    void loadDetailTouchesAlongside_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::addColumn<Response>("answer");
        QTest::addRow("touch, answered") << true << Response::data(detailJson("b1", twoPages));
        QTest::addRow("touch, GET fails") << true << Response::error(404, "Not found");
        QTest::addRow("no touch") << false << Response::data(detailJson("b1", twoPages));
    }
    void loadDetailTouchesAlongside()
    {
        QFETCH(bool, touch);
        QFETCH(Response, answer);
        fake->on("GET", "/books/:id", answer);
        // The touch is refused in each row that sends it, and loadDetail() still has to end well:
        // the touch has no say in the result.
        fake->on("PATCH", "/books/:id", Response::error(500, "x"));
        QVERIFY(run(store->loadDetail("b1", touch)).ok());
        // Waits for the number of requests instead of reading it at once, so the test doesn't rely
        // on the PATCH having arrived by the time loadDetail() ends.
        QVERIFY(fake->waitForRequests(touch ? 2 : 1));
        QCOMPARE(fake->count("GET", "/books/b1"), 1);
        const auto patches = fake->requests("PATCH", "/books/b1");
        QCOMPARE(patches.size(), touch ? 1 : 0);
        if (touch)
            QCOMPARE(patches.first().json(), (QJsonObject{{"touchLastOpened", true}}));
        // The detail is cached only in the rows where the GET succeeded. In the row with the 404
        // the touch goes out all the same, but nothing is stored.
        QCOMPARE(bool(store->detail("b1")), answer.status == 200);
    }

    void failedDetailKeepsTheCachedCopy()
    {
        // Only the detail is seeded, as the list plays no part in this test.
        seed({}, twoPages);
        QSignalSpy detailChanges(store.get(), &BooksStore::detailChanged);
        fake->on("GET", "/books/:id", Response::error(500, "x"));
        QVERIFY(run(store->loadDetail("b1", false)).ok());
        QCOMPARE(store->detail("b1")->pages.size(), 2);
        // The same answer again is no change; a different one says which book changed.
        fake->on("GET", "/books/:id", Response::data(detailJson("b1", twoPages)));
        QVERIFY(run(store->loadDetail("b1", false)).ok());
        QCOMPARE(detailChanges.size(), 0);
        // A book without pages is a valid answer and replaces the two cached pages; an empty
        // result isn't mistaken for a failure.
        fake->on("GET", "/books/:id", Response::data(detailJson("b1", {})));
        QVERIFY(run(store->loadDetail("b1", false)).ok());
        QCOMPARE(detailChanges.size(), 1);
        QCOMPARE(detailChanges.first().first().toString(), "b1");
    }

    void resetDropsAnswersInFlight()
    {
        // Both answers are held back long enough for reset() to run in between. start() sets the
        // coroutines going without waiting for their end, as run() would.
        fake->on("GET", "/books", Response::data(twoBooks).withDelay(Millis(300)));
        fake->on("GET", "/books/:id", Response::data(detailJson("b1", twoPages)).withDelay(Millis(300)));
        const auto list = start(store->load(false));
        const auto detail = start(store->loadDetail("b1", false));
        // Both requests must have reached the server before the reset, otherwise the test wouldn't
        // cover answers that are already on their way.
        QVERIFY(fake->waitForRequests(2));
        QVERIFY(store->isLoading());
        store->reset();
        QVERIFY(store->isLoading()); // until the load in flight ends
        QTRY_VERIFY(list->finished && detail->finished);
        // Both answers were good and did arrive, but they belong to the time before the reset, so
        // neither the list nor the details may take them in.
        QVERIFY(store->books().isEmpty());
        QVERIFY(store->details().isEmpty());
        QVERIFY(!store->loaded());
        QVERIFY(!store->isLoading());
    }

    void resetEmptiesEverything()
    {
        seed(twoBooks, twoPages);
        QSignalSpy listChanges(store.get(), &BooksStore::booksChanged);
        QSignalSpy detailChanges(store.get(), &BooksStore::detailChanged);
        QSignalSpy loadedChanges(store.get(), &BooksStore::loadedChanged);
        store->reset();
        QVERIFY(store->books().isEmpty());
        QVERIFY(store->details().isEmpty());
        QVERIFY(!store->loaded());
        // One signal for each kind of state that was emptied: the list, the one cached detail and
        // the loaded flag.
        QCOMPARE(listChanges.size(), 1);
        QCOMPARE(detailChanges.size(), 1);
        QCOMPARE(loadedChanges.size(), 1);
        // Signals follow differences here too: resetting a store that is already empty must stay
        // silent, or listeners would redo their work for nothing.
        store->reset(); // nothing left to change
        QCOMPARE(listChanges.size(), 1);
        QCOMPARE(loadedChanges.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstBooksStore)
#include "tst_booksstore.moc"
