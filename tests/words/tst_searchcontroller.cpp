/*
 * Drives a SearchController against a fake back end and a clock that the tests advance by hand.
 * init() gives each route a standing answer, appear() opens the screen and uses up its two load
 * requests, and a test then sets a query, advances the clock by the 300 ms wait and looks at the
 * hits. Request counts run on from the load, so a test's first own request is number 3. Where a
 * check expects that nothing happened, a round trip comes first, so that a late request or answer
 * would have shown.
 */
#include "FakeBackend.h"
#include "WordStoreFixture.h"
#include "TaskRunner.h"
#include "WordFixture.h"

#include "words/SearchController.h"

#include "RoundTrip.h"

#include <QTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// The fixed fields are inserted last and so replace the same keys in extra; other keys, such as
// category, pass through.
QJsonObject hit(const QString &term, QJsonObject extra = {})
{
    extra.insert("term", term);
    extra.insert("translation", QString("t " + term));
    extra.insert("source", "dict");
    return extra;
}

} // namespace

// The Search tab's state: debounced search, recent searches and recently added words.
class TstSearchController : public QObject, public WordStoreFixture
{
    Q_OBJECT

    std::unique_ptr<words::SearchController> search;

    // The load of the recents goes to /search/recent and is not counted here, so 0 can be expected
    // after appear().
    int searches() const { return fake->count("GET", "/search"); }

    // Shows the screen and lets its load finish.
    // Shows the search and waits for the recent searches the back end has (two unless a test
    // makes that call fail).
    void appear(qsizetype expectedRecents = 2)
    {
        search->appear();
        QTRY_VERIFY(store->loaded());
        QVERIFY(fake->waitForRequests(2)); // GET /words, GET /search/recent
        // An empty list looks the same before and after the answer, so waiting for size 0 would
        // prove nothing; a round trip is waited for instead.
        if (expectedRecents > 0)
            QTRY_COMPARE(search->recents().size(), expectedRecents);
        else
            QVERIFY(roundTrip(*fake, *client)); // the recents' answer has been dealt with
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        fake->on("GET", "/words", Response::data(QJsonArray{}));
        fake->on("GET", "/search/recent", Response::data(QJsonArray{QJsonObject{{"id", "r1"}, {"query", "cat"}},
                                                                   QJsonObject{{"id", "r2"}, {"query", "dog"}}}));
        // The categories differ in case on purpose: IDIOM is a known type, idiom is not.
        fake->on("GET", "/search", Response::data(QJsonArray{hit("cat", {{"category", "IDIOM"}, {"existing_word_id", "w1"}}),
                                                             hit("catch", {{"category", "idiom"}})}));
        // Both deletions fail by default, so a test that deletes also shows that the list is not
        // restored on an error.
        fake->on("DELETE", "/search/recent/:id", Response::error(500, "down"));
        fake->on("DELETE", "/search/recent", Response::error(500, "down"));
        fake->on("POST", "/search/recent", Response::empty(204));
        search = std::make_unique<words::SearchController>(*store, *client);
    }
    void cleanup()
    {
        // The controller was built on the fixture's store and client, so it has to go before they
        // are torn down.
        search.reset();
        tearDown();
    }

    void debouncesToTheLastText()
    {
        appear();
        QCOMPARE(search->content(), words::SearchController::Content::Idle);
        QCOMPARE(search->recents().size(), 2);

        search->setQuery("c");
        QCOMPARE(search->content(), words::SearchController::Content::NoResults); // at once
        // The full wait passes, so a search scheduled for the single character would have been
        // sent by now.
        clock->advance(300ms);
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(searches(), 0); // one character: nothing sent

        search->setQuery("ca");
        clock->advance(200ms);
        search->setQuery("cat");
        clock->advance(200ms);
        search->setQuery("cat "); // same trimmed text: restarts nothing
        // "cat" was set 200 ms ago, so this completes its 300 ms. Had "cat " restarted the wait,
        // 200 ms would still be left and the third request would not come.
        clock->advance(100ms);
        QVERIFY(fake->waitForRequests(3));
        QTRY_COMPARE(search->results().size(), 2);
        QCOMPARE(searches(), 1);
        QCOMPARE(fake->requests("GET", "/search").first().query.value("q"), QString("cat"));
        QVERIFY(!search->searching());
        QCOMPARE(search->content(), words::SearchController::Content::Results);

        // Categories match the type table exactly.
        QCOMPARE(words::SearchController::categoryType(search->results()[0].category), std::optional(words::WordType::Idiom));
        QCOMPARE(words::SearchController::categoryType(search->results()[1].category), std::nullopt);
        QCOMPARE(words::SearchController::categoryType(std::nullopt), std::nullopt);
    }

    void sendsTheTextUnchanged()
    {
        appear();
        // The outer tab and spaces are trimmed while the inner ones stay. The plus signs and the
        // ampersand have a meaning of their own in a URL query, so they arrive whole only if they
        // are encoded.
        search->setQuery("\t c++ & co ");
        clock->advance(300ms);
        QVERIFY(fake->waitForRequests(3));
        QCOMPARE(fake->requests("GET", "/search").first().query.value("q"), QString("c++ & co"));
    }

    void spinnerOnlyWhileTheFirstAnswerIsAwaited()
    {
        // Ties the delays of the answers to the test's clock, so a delayed answer comes when the
        // clock is advanced and not by real time.
        BackendClock delays(*fake, *clock);
        fake->enqueue("GET", "/search", Response::data(QJsonArray{hit("cat")}).withDelay(200ms));
        appear();
        search->setQuery("cat");
        clock->advance(300ms);
        QTRY_VERIFY(search->searching());
        QVERIFY(search->showsSpinner());
        // The back end must hold the request before the clock moves on, or the 200 ms could pass
        // before the answer's delay has begun.
        QVERIFY(fake->waitForRequests(3));
        clock->advance(200ms); // the answer comes
        QTRY_VERIFY(!search->searching());
        QVERIFY(!search->showsSpinner());

        // Earlier hits stay listed, without a spinner, until the next answer.
        fake->enqueue("GET", "/search", Response::error(500, "boom").withDelay(200ms));
        search->setQuery("cats");
        clock->advance(300ms);
        QTRY_VERIFY(search->searching());
        // A search is running, but the hit from the first answer is still held, and that keeps the
        // spinner away.
        QVERIFY(!search->showsSpinner());
        QCOMPARE(search->results().size(), 1);
        QVERIFY(fake->waitForRequests(4));
        clock->advance(200ms);
        QTRY_VERIFY(!search->searching());
        QVERIFY(search->results().isEmpty()); // a failure empties the hits
        QCOMPARE(search->content(), words::SearchController::Content::NoResults);
    }

    void aLateOlderAnswerNeverReplacesANewerOne()
    {
        BackendClock delays(*fake, *clock);
        appear();
        fake->enqueue("GET", "/search", Response::data(QJsonArray{hit("old")}).withDelay(400ms));
        fake->enqueue("GET", "/search", Response::data(QJsonArray{hit("new")}));
        // On the test's clock "ol" is sent at 300 ms and its answer is due at 700; "ne" is sent at
        // 600 and answered without delay. The last advance reaches 1000, so the older answer
        // arrives second.
        search->setQuery("ol");
        clock->advance(300ms);
        // Queued answers are handed out in order, so the first request must have arrived before
        // the second is caused.
        QVERIFY(fake->waitForRequests(3));
        search->setQuery("ne");
        clock->advance(300ms);
        QVERIFY(fake->waitForRequests(4));
        QTRY_COMPARE(search->results().size(), 1);
        QCOMPARE(search->results()[0].term, QString("new"));
        clock->advance(400ms); // the older answer comes now
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(search->results()[0].term, QString("new"));
    }

    void recentsChangeAtOnceWhateverTheServerSays()
    {
        appear();
        // The size is checked straight after the call, with no turn of the event loop between, so
        // the row must go before any answer.
        search->deleteRecent(search->recents()[0]);
        QCOMPARE(search->recents().size(), 1);
        QCOMPARE(search->recents()[0].id, QString("r2"));
        QVERIFY(fake->waitForRequests(3));
        QCOMPARE(fake->requests().last().segments, (QStringList{"search", "recent", "r1"}));
        QCOMPARE(search->recents().size(), 1); // the failure undoes nothing

        search->clearRecents();
        QVERIFY(search->recents().isEmpty());
        QVERIFY(fake->waitForRequests(4));

        // The clock stands still from here, so no search is sent and the POST is request 5, after
        // two loads and two deletions.
        search->setQuery("  take off ");
        search->rememberQuery();
        QVERIFY(fake->waitForRequests(5));
        QCOMPARE(fake->requests("POST", "/search/recent").first().json().value("query").toString(), QString("take off"));
        QVERIFY(search->recents().isEmpty()); // shown after the next load only
    }

    void failedRecentsLoadShowsNone()
    {
        // Replaces the standing answer from init(), and must do so before appear() asks for the
        // recents.
        fake->on("GET", "/search/recent", Response::error(500, "down"));
        appear(0);
        QVERIFY(search->recents().isEmpty());
        QCOMPARE(search->content(), words::SearchController::Content::Idle);
    }

    void leavingStopsThePendingSearch()
    {
        appear();
        search->setQuery("cat");
        search->disappear();
        clock->advance(1s);
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(searches(), 0);
        // Coming back searches the held query again.
        search->appear();
        clock->advance(300ms);
        QTRY_COMPARE(searches(), 1);
    }

    void recentlyAddedFollowsTheStore()
    {
        QJsonArray words;
        for (int i = 0; i < 20; ++i)
            words.append(wordJson(QString::number(i), {{"created_at", QString("2026-03-%1T00:00:00Z").arg(i + 1, 2, 10, QChar('0'))}}));
        // Word i is dated March i + 1, so id 19, of March 20, is the newest of the 20 and five
        // words fall outside the 15.
        fake->on("GET", "/words", Response::data(words));
        appear();
        const auto recent = search->recentlyAdded();
        QCOMPARE(recent.size(), 15);
        QCOMPARE(recent.first().id, QString("19"));
        words::Word added = decodedWord(wordJson("new", {{"created_at", "2026-04-01T00:00:00Z"}}));
        store->upsert(added);
        // Nothing is loaded again: the list is read anew after the upsert, and April 1 comes
        // before March 20.
        QCOMPARE(search->recentlyAdded().first().id, QString("new"));
    }
};

// The controller needs an event loop but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TstSearchController)
#include "tst_searchcontroller.moc"
