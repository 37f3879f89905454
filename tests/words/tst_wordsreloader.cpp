#include "FakeBackend.h"
#include "WordStoreFixture.h"
#include "TaskRunner.h"
#include "WordFixture.h"

#include "words/WordsReloader.h"

#include "RoundTrip.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::test;

// The reload rules of the Words tab, in virtual time against the fake back end.
class TstWordsReloader : public QObject, public WordStoreFixture
{
    Q_OBJECT

    std::unique_ptr<words::WordsReloader> reloader;
    bool active = true;

    int gets() const { return fake->count("GET", "/words"); }

    void loadOnce()
    {
        QVERIFY(run(store->load(true)).ok());
        fake->clearRequests();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        clock->advance(100s);
        fake->on("GET", "/words", Response::data(wordsJson(2)));
        reloader = std::make_unique<words::WordsReloader>(*store);
        active = true;
        reloader->setActiveCheck([this] { return active; });
    }
    void cleanup()
    {
        reloader.reset();
        tearDown();
    }

    void appearingLoadsOnlyWhenNothingIsLoaded()
    {
        reloader->appear();
        QVERIFY(fake->waitForRequests(1));
        QTRY_VERIFY(store->loaded());
        reloader->disappear();
        reloader->appear(); // loaded: nothing sent
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(gets(), 1);
    }

    void activation_data()
    {
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<int>("expectedGets");
        QTest::newRow("4 s: nothing") << 4000 << 0;
        QTest::newRow("5 s: one forced reload") << 5000 << 1;
    }
    void activation()
    {
        QFETCH(int, ageMs);
        QFETCH(int, expectedGets);
        loadOnce();
        clock->advance(Millis(ageMs));
        reloader->activated();
        if (expectedGets)
            QVERIFY(fake->waitForRequests(expectedGets));
        else
            QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(gets(), expectedGets);
    }

    // Activated while the list is on its way (a start): that answer is the fresh list.
    void activationWhileTheListIsOnItsWaySendsNothingMore()
    {
        fake->on("GET", "/words", Response::data(wordsJson(2)).withDelay(Millis(200)));
        QSignalSpy fetching(store.get(), &words::WordsStore::isFetchingChanged);
        store->load(false);
        QVERIFY(store->isFetching());
        reloader->activated();
        QTRY_VERIFY(store->loaded());
        QVERIFY(!store->isFetching());
        QCOMPARE(fetching.size(), 2);
        QCOMPARE(gets(), 1);
        // Activated later with the list as old: reloaded as before.
        clock->advance(5s);
        reloader->activated();
        QVERIFY(fake->waitForRequests(2));
    }

    void periodicCheckWhileShown()
    {
        loadOnce();
        reloader->appear(); // loaded: no request
        clock->advance(11s);
        QVERIFY(run(store->load(true)).ok()); // another source reloads at 111 s
        fake->clearRequests();
        // 130 s: the fetch is 19 s old, nothing.
        clock->advance(19s);
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(gets(), 0);
        // 160 s: 49 s old, a forced reload.
        clock->advance(30s);
        QVERIFY(fake->waitForRequests(1));
        QTRY_COMPARE(store->lastFetch(), clock->now());
        // Inactive: the next cycle does nothing.
        active = false;
        QVERIFY(clock->advanceOnceAsleep(1, 30s));
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(gets(), 1);
        // Leaving the tab stops the check, before and after the wait would have ended.
        active = true;
        clock->advance(10s);
        reloader->disappear();
        clock->advance(60s);
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(gets(), 1);
        QCOMPARE(clock->sleepers(), 0);
    }

    void failedLoadLeavesTheAgeForTheNextCycle()
    {
        loadOnce();
        reloader->appear();
        fake->enqueue("GET", "/words", Response::error(500, "down"));
        clock->advance(30s);
        QVERIFY(fake->waitForRequests(1));
        QVERIFY(roundTrip(*fake, *client)); // the failure has arrived
        QCOMPARE(store->words().size(), 2);
        // The check goes back to sleep once the failure has reached it, not with the answer.
        QVERIFY(clock->advanceOnceAsleep(1, 30s));
        QVERIFY(fake->waitForRequests(2)); // still old: tried again
    }
};

QTEST_GUILESS_MAIN(TstWordsReloader)
#include "tst_wordsreloader.moc"
