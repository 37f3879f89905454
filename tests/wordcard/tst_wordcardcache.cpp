/*
 * Drives WordCardCache against a fake HTTP backend and checks what it keeps, what it asks for and
 * when it stops asking. Answers are queued or registered on the fake, a cache call is run to its
 * end or started and watched, and then the recorded requests, the progress numbers and the cache's
 * own counters are compared. Tests about deadlines and order install a virtual clock first, so
 * seconds of waiting pass in small steps. The backend is started and stopped around every test,
 * and a test that needs a cache builds its own, so no card or request count carries over.
 */
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "words/WordFixture.h"

#include "wordcard/WordCardCache.h"

#include <QTest>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::wordcard;

namespace {

QJsonObject card(const QString &word)
{
    return {{"word", word}, {"pronunciation_us", "x"}};
}

// The term is passed twice because the fixture's first argument does not set the word itself:
// without the override, "a" would give a word spelled "word a".
words::Word namedWord(const QString &term)
{
    return decodedWord(wordJson(term, {{"word", term}}));
}

QList<words::Word> namedWords(const QStringList &terms)
{
    QList<words::Word> out;
    for (const QString &t : terms)
        out << namedWord(t);
    return out;
}

} // namespace

class TstWordCardCache : public QObject, protected BackendFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        // Default answer for the whole suite: the card echoes the word that was asked for. Tests
        // that need a delay or a held answer register their own handler on the same route.
        fake->handle("POST", "/word-cards", [](const RecordedRequest &r) {
            return Response::data(card(r.json().value("word").toString()));
        });
    }
    void cleanup()
    {
        stopBackend();
    }

    void keys()
    {
        QCOMPARE(WordCardCache::key(" Run\t"), "run");
        QCOMPARE(WordCardCache::key("\u00a0RUN "), "run");
        // Spaces, tabs and non-breaking spaces are trimmed, but a line break is part of the key,
        // so "run\n" and "run" are two entries.
        QCOMPARE(WordCardCache::key("run\n"), "run\n");
    }

    void lookups()
    {
        WordCardCache cache(*client);
        // The two answers are used in this order: the first lookup gets null data, the second gets
        // the card.
        fake->enqueue("GET", "/word-cards/lookup", Response::data(QJsonValue::Null));
        fake->enqueue("GET", "/word-cards/lookup", Response::data(card("Run")));
        auto none = run(cache.lookupCard(" Run\t"));
        // Null data is a success without a card, not an error, so both layers are checked: the
        // outcome and the optional inside it.
        QVERIFY(none.ok() && !none.value->has_value());
        auto found = run(cache.lookupCard(" Run\t"));
        QCOMPARE((*found.value)->word, "Run");
        QCOMPARE(fake->requests().size(), 2); // null data kept nothing, so it asked again
        QCOMPARE(fake->requests()[1].query.value("q"), " Run\t"); // the term unchanged
        QVERIFY(cache.cachedCard("run"));
        // A different spelling with the same key is served from memory, which the unchanged
        // request count below confirms.
        QVERIFY(run(cache.lookupCard("RUN")).value->has_value());
        QCOMPARE(fake->requests().size(), 2);
        QVERIFY(!cache.cachedCard("run\n"));

        // Failures of every kind give none.
        fake->enqueue("GET", "/word-cards/lookup", Response::error(500, "x"));
        // This card has a number as an example, so it cannot be decoded; the next body is valid
        // JSON without the "data" member.
        fake->enqueue("GET", "/word-cards/lookup", Response::data(QJsonObject{{"examples", QJsonArray{1}}}));
        fake->enqueue("GET", "/word-cards/lookup", Response::json(QJsonObject{{"card", 1}}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!run(cache.lookupCard("walk")).value->has_value());
    }

    void allCachedSendsNothing()
    {
        WordCardCache cache(*client);
        QVERIFY(run(cache.prefetchCards(namedWords({"a", "b"}), 8s)).ok());
        QCOMPARE(fake->requests().size(), 2);
        fake->clearRequests();
        QList<int> progress;
        // "A " has the key "a", so both words are already held and nothing is sent.
        QVERIFY(run(cache.prefetchCards(namedWords({"A ", "b"}), 8s, [&](int n) { progress << n; })).ok());
        QCOMPARE(fake->requests().size(), 0);
        // Progress is reported at the start and again at the end, even when there is nothing to
        // fetch; hence the total twice here, and 0 twice for an empty list.
        QCOMPARE(progress, (QList<int>{2, 2}));

        progress.clear();
        QVERIFY(run(cache.prefetchCards({}, 8s, [&](int n) { progress << n; })).ok());
        QCOMPARE(progress, (QList<int>{0, 0}));
    }

    void deadlineAndLateCard()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        WordCardCache cache(*client);
        // The answer for "slow" stays on the backend until releaseHeld, so the deadline is certain
        // to come first.
        fake->handle("POST", "/word-cards", [](const RecordedRequest &r) {
            const QString word = r.json().value("word").toString();
            Response answer = Response::data(card(word));
            if (word == "slow")
                answer.heldBack();
            return answer;
        });
        QList<int> progress;
        auto outcome = start(cache.prefetchCards(namedWords({"fast", "slow"}), 8s, [&](int n) { progress << n; }));
        // Wait for the "fast" card before moving the clock, or its progress step could fall after
        // the deadline.
        QTRY_COMPARE(progress, (QList<int>{0, 1}));
        // Virtual time runs out while the slow answer is still on its way.
        for (int i = 0; i < 81 && !outcome->finished; ++i)
            clock.advance(100ms);
        QVERIFY(outcome->finished);
        // 80 steps of 100 ms make exactly 8000 ms. An end noticed one step late would leave the
        // clock at 8100 ms and fail here.
        QCOMPARE(clock.now(), 8000ms);
        // The closing 2 is the total, reported at the deadline although "slow" has no card yet.
        QCOMPARE(progress, (QList<int>{0, 1, 2}));
        QVERIFY(cache.cachedCard("fast") && !cache.cachedCard("slow"));
        // The late card is still kept and reported.
        QTRY_COMPARE(fake->heldCount(), 1);
        fake->releaseHeld();
        QTRY_VERIFY(cache.cachedCard("slow"));
        QCOMPARE(progress, (QList<int>{0, 1, 2, 2}));
    }

    void zeroTimeoutReturnsAtOnce()
    {
        WordCardCache cache(*client);
        QList<int> progress;
        QVERIFY(run(cache.prefetchCards(namedWords({"x"}), 0ms, [&](int n) { progress << n; })).ok());
        // Compared before events run again: the wait ends with the total at once, while the
        // request stays alive and its card arrives below.
        QCOMPARE(progress, (QList<int>{0, 1}));
        QTRY_VERIFY(cache.cachedCard("x"));
    }

    void requestsInFlightAreCapped()
    {
        WordCardCache cache(*client, 3);
        int inFlight = 0;
        int most = 0;
        // The delay makes requests overlap; with instant answers the count could stay low even
        // without a cap.
        fake->handle("POST", "/word-cards", [&](const RecordedRequest &r) {
            return Response::data(card(r.json().value("word").toString())).withDelay(Millis(20));
        });
        connect(fake.get(), &FakeBackend::requestReceived, this, [&] {
            // Sampled whenever the backend receives a request, the moment at which a breach of the
            // cap would show.
            most = std::max(most, cache.inFlight());
            inFlight = cache.inFlight();
        });
        QStringList terms;
        for (int i = 0; i < 50; ++i)
            terms << QString("w%1").arg(i);
        QVERIFY(run(cache.prefetchCards(namedWords(terms), 60s), 30000).ok());
        QCOMPARE(fake->requests().size(), 50);
        QCOMPARE(cache.size(), 50);
        QVERIFY(most <= 3);
        QCOMPARE(cache.inFlight(), 0);
        Q_UNUSED(inFlight);
    }

    // With 5 words and 2 requests at a time, the end of the wait (time up, or the screen that
    // waited gone) leaves the 2 running to finish and never sends the 3 still waiting.
    void waitingRequestsEndWithTheWait_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::addRow("time is up") << false;
        QTest::addRow("stopped") << true;
    }
    void waitingRequestsEndWithTheWait()
    {
        QFETCH(bool, stopped);
        VirtualClock clock;
        ScopedClock scoped(clock);
        BackendClock delays(*fake, clock);
        WordCardCache cache(*client, 2);
        // The cards come a second after the wait has ended.
        fake->handle("POST", "/word-cards", [](const RecordedRequest &r) {
            return Response::data(card(r.json().value("word").toString())).withDelay(Millis(9000));
        });
        std::stop_source stop;
        QList<int> progress;
        auto outcome = start(cache.prefetchCards(namedWords({"a", "b", "c", "d", "e"}), 8s,
                                                 [&](int n) { progress << n; }, stop.get_token()));
        QVERIFY(fake->waitForRequests(2));
        // Five words less the two being sent leaves three in the queue.
        QCOMPARE(cache.queued(), 3);
        if (stopped) {
            stop.request_stop();
        } else {
            for (int i = 0; i < 81 && !outcome->finished; ++i)
                clock.advance(100ms);
            QCOMPARE(clock.now(), 8000ms);
        }
        QTRY_VERIFY(outcome->finished);
        // The end of the wait reports all 5 words as done, although no card has come.
        QCOMPARE(progress.last(), 5);
        QCOMPARE(cache.queued(), 0);
        QCOMPARE(cache.inFlight(), 2);
        // The requests under way still end, and keep their cards.
        clock.advance(9000ms - clock.now());
        QTRY_COMPARE(cache.inFlight(), 0);
        QCOMPARE(cache.size(), 2);
        QCOMPARE(fake->requests().size(), 2);
    }

    // The background preparation asks in the order given, one term once, skips a card that came
    // another way while it waited, and asks for none still waiting once it is stopped.
    void backgroundPreparation()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        BackendClock delays(*fake, clock);
        WordCardCache cache(*client, 1);
        fake->handle("POST", "/word-cards", [](const RecordedRequest &r) {
            return Response::data(card(r.json().value("word").toString())).withDelay(Millis(100));
        });
        fake->on("GET", "/word-cards/lookup", Response::data(card("b")));
        std::stop_source stop;
        cache.prepareCards(namedWords({"a", "b", "A ", "c", "d", "e"}), stop.get_token());
        QVERIFY(fake->waitForRequests(1));
        // Of six words "a" is on its way and "A " shares its key, which leaves b, c, d and e.
        QCOMPARE(cache.queued(), 4);
        // Puts "b" in the cache by the other route while its own request is still queued, so the
        // next one sent must be "c".
        QVERIFY(run(cache.lookupCard("b")).ok());
        clock.advance(100ms);
        QTRY_COMPARE(fake->requests("POST", "/word-cards").size(), 2);
        stop.request_stop();
        // The queue has to read empty straight after request_stop, with no turn of the event loop
        // between.
        QCOMPARE(cache.queued(), 0);
        clock.advance(100ms);
        QTRY_COMPARE(cache.inFlight(), 0);
        QStringList asked;
        for (const RecordedRequest &r : fake->requests("POST", "/word-cards"))
            asked << r.json().value("word").toString();
        QCOMPARE(asked, QStringList({"a", "c"}));
        // "a" and "c" from the preparation and "b" from the lookup.
        QCOMPARE(cache.size(), 3);
    }

    void clearDropsLateAnswers()
    {
        WordCardCache cache(*client, 1);
        fake->handle("POST", "/word-cards", [](const RecordedRequest &r) {
            return Response::data(card(r.json().value("word").toString())).withDelay(Millis(100));
        });
        QList<int> progress;
        auto outcome = start(cache.prefetchCards(namedWords({"a", "b"}), 60s, [&](int n) { progress << n; }));
        QVERIFY(fake->waitForRequests(1));
        cache.clear(); // sign-out while "a" is on its way and "b" waits
        // The wait was given 60 s, so it is clear() that ends it, not the deadline.
        QTRY_VERIFY(outcome->finished);
        QCOMPARE(fake->requests().size(), 1);
        QCOMPARE(cache.size(), 0);
        QCOMPARE(progress.last(), 2);
    }
};

QTEST_GUILESS_MAIN(TstWordCardCache)
#include "tst_wordcardcache.moc"
