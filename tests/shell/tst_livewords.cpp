/*
 * Runs the listener for server events against a fake backend and a clock moved by hand, and checks
 * what a "changed" event makes it fetch. A test starts the listener as a task, waits until its
 * event stream is open, pushes events, and then watches the stores and the recorded requests. At
 * the end it asks the task to stop and waits for it.
 */
#include "FakeBackend.h"
#include "TaskRunner.h"
#include "words/WordFixture.h"
#include "words/WordStoreFixture.h"

#include "core/net/APIClient.h"
#include "shell/ui/Adapters.h"
#include "books/BooksStore.h"
#include "words/WordsStore.h"

#include <QTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// A session fixed in its settled state: signed in, not loading, no onboarding due. Its two
// coroutines end at once, so nothing in it holds the listener up.
class SignedIn : public shell::SessionPort
{
public:
    bool isLoading() const override { return false; }
    bool isSignedIn() const override { return true; }
    bool needsOnboarding() const override { return false; }
    QCoro::Task<> restore() override { co_return; }
    QCoro::Task<> installSessionExpiredHandler() override { co_return; }
};

} // namespace

// The live-refresh listener as the program wires it, over the real word list.
class TstLiveWords : public QObject, private WordStoreFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        QVERIFY(run(client->vault().save({"a0", "r1"})).ok());
    }
    void cleanup()
    {
        tearDown();
    }

    // Three changes 40 ms apart used to leave the list at the first one's progress.
    void aBurstOfChangesEndsWithTheServersList()
    {
        // The handler captures this by reference, so an answer carries the value at the moment of
        // the request. The progress seen in the list thus tells which change it was read after.
        int progress = 10;
        fake->handle("GET", "/words", [&](const RecordedRequest &) {
            return Response::data(QJsonArray{wordJson("w1", {{"status", "learning"}, {"progress", progress}})});
        });
        fake->on("GET", "/events", Response::events());
        words::WordsStore &words = *store;
        SignedIn session;
        books::BooksStore books(*client);
        shell::ui::EventsListener listener(*client, session, words, books);
        std::stop_source signOut;
        auto out = start(listener.run(signOut.get_token()));
        // Events are pushed only once the stream is open, so that the first has a listener to
        // reach.
        QVERIFY(fake->waitForEventStreams(1));

        for (int change = 1; change <= 3; ++change) {
            if (change > 1)
                clock->advance(40ms);
            // Gives 20, 30 and 40 for the three changes, which arrive at 0, 40 and 80 ms on the
            // test's clock.
            progress = 10 + 10 * change;
            fake->pushEvent("event: changed");
            // Every change ends with a look at the books: once it is asked for, the listener has
            // taken this change in full.
            QTRY_COMPARE_WITH_TIMEOUT(fake->count("GET", "/books"), change, 5000);
            if (change == 1)
                QCOMPARE(words.words().value(0).progress, 20);
        }
        // The clock moves only when told to, so the delayed reload must already be waiting on it
        // before it is advanced.
        QVERIFY(clock->waitForSleepers(1));
        clock->advanceToNext();
        QTRY_COMPARE_WITH_TIMEOUT(words.words().value(0).progress, 40, 5000);
        // Three changes cost two word requests: one at once, which read 20, and one after the
        // wait, which read 40.
        QCOMPARE(fake->count("GET", "/words"), 2);

        // The task uses the listener, session and books declared in this function, so it has to
        // finish before they go out of scope.
        signOut.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
    }

    // A change reloads the word list, then the books, forced: a book added elsewhere shows.
    void aChangeReloadsTheWordsThenTheBooks()
    {
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w1")}));
        // The queued answer serves the first load, with one book; later requests get the standing
        // answer with two. A second book can therefore come only from a new request.
        fake->enqueue("GET", "/books", Response::data(QJsonArray{QJsonObject{{"id", "b1"}, {"title", "Emma"}}}));
        fake->on("GET", "/books", Response::data(QJsonArray{QJsonObject{{"id", "b2"}, {"title", "Dune"}},
                                                            QJsonObject{{"id", "b1"}, {"title", "Emma"}}}));
        fake->on("GET", "/events", Response::events());
        books::BooksStore books(*client);
        QVERIFY(run(books.load(false)).ok());
        QVERIFY(books.loaded());
        clock->advance(2s); // the word list is not fresh
        // Forgets the request made by the first load, so that the order below holds only what the
        // listener asked for.
        fake->clearRequests();

        SignedIn session;
        shell::ui::EventsListener listener(*client, session, *store, books);
        std::stop_source signOut;
        auto out = start(listener.run(signOut.get_token()));
        QVERIFY(fake->waitForEventStreams(1));
        fake->pushEvent("event: changed");
        QTRY_COMPARE_WITH_TIMEOUT(books.books().size(), 2, 5000);
        QStringList order;
        for (const RecordedRequest &r : fake->requests())
            if (r.method == "GET" && r.path != "/events")
                order.append(r.path);
        QCOMPARE(order, (QStringList{"/words", "/books"}));

        signOut.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
    }
};

QTEST_GUILESS_MAIN(TstLiveWords)
#include "tst_livewords.moc"
