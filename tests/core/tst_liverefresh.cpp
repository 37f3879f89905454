#include "MemorySecretStore.h"
#include "BackendFixture.h"
#include "TaskRunner.h"

#include "core/net/APIClient.h"
#include "core/net/LiveRefresh.h"

#include "RoundTrip.h"

#include <QTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// Stands in for the word and book stores: records each load in `log`.
struct Stores
{
    QStringList log;
    QDateTime wordsFetched = json::distantPast();
    Millis wordsLoadTakes{0}; // virtual time a word-list load takes

    RefreshTargets targets()
    {
        return {
            .wordsLastFetch = [this] { return wordsFetched; },
            .loadWords = [this](bool force) { return loadWords(force); },
            .loadBooks = [this](bool force) { return loadBooks(force); },
        };
    }
    QCoro::Task<> loadWords(bool force)
    {
        log << (force ? "words!" : "words");
        if (wordsLoadTakes > Millis(0))
            co_await Clock::instance().sleep(wordsLoadTakes);
        wordsFetched = Clock::instance().wallNow();
        log << "words done";
    }
    QCoro::Task<> loadBooks(bool force)
    {
        log << (force ? "books!" : "books");
        co_return;
    }
};

} // namespace

class TstLiveRefresh : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<ScopedClock> scoped;
    std::unique_ptr<Stores> stores;
    std::unique_ptr<LiveRefresh> live;
    std::stop_source signOut;

    std::shared_ptr<Outcome<void>> startListener(bool signedIn = true)
    {
        return start(live->eventsListener(signedIn, signOut.get_token()));
    }

    bool roundTrip() { return vesk::test::roundTrip(*fake, *client); }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<VirtualClock>();
        scoped = std::make_unique<ScopedClock>(*clock);
        QVERIFY(startBackend({.tokens = TokenPair{"a0", "r1"}}));
        stores = std::make_unique<Stores>();
        live = std::make_unique<LiveRefresh>(*client, stores->targets());
        signOut = std::stop_source();
    }
    void cleanup()
    {
        signOut.request_stop();
        QTest::qWait(20); // lets a listener still running see the stop before its objects go
        live.reset();
        stopBackend();
        scoped.reset();
        clock.reset();
    }

    void nobodySignedInSendsNothing()
    {
        auto out = startListener(false);
        QVERIFY(out->finished);
        QVERIFY(roundTrip());
        QCOMPARE(fake->requests().size(), 0);
    }

    void failedOpensBackOffTo30Seconds()
    {
        fake->on("GET", "/events", Response::error(503, "down"));
        auto out = startListener();
        for (int attempt = 1; attempt <= 6; ++attempt) {
            QVERIFY(clock->waitForSleepers(1));
            QCOMPARE(fake->count("GET", "/events"), attempt);
            clock->advanceToNext();
        }
        QTRY_COMPARE_WITH_TIMEOUT(fake->count("GET", "/events"), 7, 5000);
        QCOMPARE(clock->requestedSleeps().mid(0, 6), QList<Millis>({3s, 6s, 12s, 24s, 30s, 30s}));
        QVERIFY(stores->log.isEmpty());
        QVERIFY(!out->finished);
    }

    // An answer that opens but brings no line (a page served with 200, an empty stream closed
    // at once) is a failed open: the waits grow, and nothing reloads, however many come. After
    // a stream that was really open, the next stream to open catches up once.
    void streamsThatBringNothingBackOffAndReloadNothing_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<bool>("openFirst"); // a stream that delivers a line comes first
        const Response empty = Response::text(200, "", "text/event-stream");
        QTest::addRow("a page with 200") << Response::text(200, "<html><body>sign in</body></html>", "text/html") << false;
        QTest::addRow("200 with no body or type") << Response::empty(200) << false;
        QTest::addRow("an empty event stream") << empty << false;
        QTest::addRow("an empty event stream after an open one") << empty << true;
    }
    void streamsThatBringNothingBackOffAndReloadNothing()
    {
        QFETCH(Response, answer);
        QFETCH(bool, openFirst);
        if (openFirst)
            fake->enqueue("GET", "/events", Response::events());
        fake->on("GET", "/events", answer);
        auto out = startListener();
        if (openFirst) {
            QVERIFY(fake->waitForEventStreams(1));
            fake->pushEvent(": ping");
            QVERIFY(roundTrip());
            clock->advance(LiveRefresh::kShortestOpenStream);
            fake->closeEventStreams();
            QVERIFY(clock->waitForSleepers(1));
            clock->advanceToNext();
        }
        for (int attempt = 1; attempt <= 6; ++attempt) {
            QVERIFY(clock->waitForSleepers(1));
            QCOMPARE(fake->count("GET", "/events"), attempt + int(openFirst));
            clock->advanceToNext();
        }
        QTRY_COMPARE_WITH_TIMEOUT(fake->count("GET", "/events"), 7 + int(openFirst), 5000);
        const QList<Millis> waits = openFirst ? QList<Millis>({3s, 6s, 12s, 24s, 30s, 30s, 30s})
                                              : QList<Millis>({3s, 6s, 12s, 24s, 30s, 30s});
        QCOMPARE(clock->requestedSleeps().mid(0, waits.size()), waits);
        // The open stream's end is caught up once, at the next open, whatever that brought.
        QCOMPARE(stores->log.count("books!"), openFirst ? 1 : 0);
        QVERIFY(!out->finished);
    }

    // Two minutes of a back end, or a proxy on the way, that ends every stream the same way. One
    // that ends soon after it opened is a failed open, whatever it brought: the waits grow, and
    // only a change event in it reloads. One that stayed open is reopened after 3 s, and the
    // reopened stream catches up.
    void streamEndingsOverTwoMinutes_data()
    {
        QTest::addColumn<QByteArray>("brings");
        QTest::addColumn<Millis>("lasts");
        QTest::addColumn<QList<Millis>>("waits");
        QTest::addColumn<int>("reloads"); // of the words, and of the books
        const QList<Millis> failing{3s, 6s, 12s, 24s, 30s, 30s}; // opens at 0, 3, 9, 21, 45, 75 and 105 s
        const Millis bound = LiveRefresh::kShortestOpenStream;
        QTest::addRow("nothing") << QByteArray() << Millis(0) << failing << 0;
        QTest::addRow("half a line") << QByteArray("data: parti") << Millis(0) << failing << 0;
        QTest::addRow("a comment") << QByteArray(": hi\n") << Millis(0) << failing << 0;
        QTest::addRow("a change event cut off") << QByteArray("event: changed") << Millis(0) << failing << 0;
        QTest::addRow("a change event") << QByteArray("event: changed\n") << Millis(0) << failing << 7;
        QTest::addRow("a comment, cut just short of the bound")
            << QByteArray(": hi\n") << bound - 1ms << QList<Millis>{3s, 6s, 12s, 24s} << 0;
        // Opens every 13 s, each reopen catching up.
        QTest::addRow("a comment, open for the bound")
            << QByteArray(": hi\n") << bound << QList<Millis>(9, 3s) << 9;
        QTest::addRow("pings for a minute") << QByteArray(": ping\n: ping\n") << Millis(60s) << QList<Millis>{3s} << 1;
    }
    void streamEndingsOverTwoMinutes()
    {
        QFETCH(QByteArray, brings);
        QFETCH(Millis, lasts);
        QFETCH(QList<Millis>, waits);
        QFETCH(int, reloads);
        fake->on("GET", "/events", Response::events());
        auto out = startListener();
        for (;;) {
            QVERIFY(fake->waitForEventStreams(1));
            fake->pushRaw(brings);
            clock->advance(lasts);
            fake->closeEventStreams();
            QVERIFY(clock->waitForSleepers(1));
            if (clock->now() + clock->requestedSleeps().last() >= 120s)
                break;
            clock->advanceToNext();
        }
        QCOMPARE(clock->requestedSleeps().mid(0, waits.size()), waits);
        // One request an open. Qt's own HTTP may send an open's request again, once, when a busy
        // machine sees its connection closed before it reads the answer's head: a request the
        // listener never made, and no storm.
        const qsizetype opens = waits.size() + 1;
        QVERIFY2(fake->count("GET", "/events") >= opens && fake->count("GET", "/events") <= 2 * opens,
                 qPrintable(QStringLiteral("%1 requests for %2 opens").arg(fake->count("GET", "/events")).arg(opens)));
        QCOMPARE(stores->log.count("words!"), reloads);
        QCOMPARE(stores->log.count("books!"), reloads);
        QVERIFY(!out->finished);
    }

    void unreachableServerBacksOffToo()
    {
        const QUrl nowhere = fake->baseUrl();
        fake.reset();
        APIClient orphan(nowhere, std::make_unique<vesk::test::MemorySecretStore>());
        LiveRefresh listener(orphan, stores->targets());
        auto out = start(listener.eventsListener(true, signOut.get_token()));
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QVERIFY(clock->waitForSleepers(1));
            clock->advanceToNext();
        }
        QCOMPARE(clock->requestedSleeps().mid(0, 3), QList<Millis>({3s, 6s, 12s}));
        signOut.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
    }

    void signOutDuringABackOffSendsNothingMore()
    {
        fake->on("GET", "/events", Response::error(503, "down"));
        auto out = startListener();
        QVERIFY(clock->waitForSleepers(1));
        signOut.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
        QVERIFY(out->ok());
        clock->advance(60s);
        QCOMPARE(clock->sleepers(), 0);
        QVERIFY(roundTrip());
        QCOMPARE(fake->count("GET", "/events"), 1);
    }

    void cleanCloseReopensAndCatchesUpBeforeReading()
    {
        fake->on("GET", "/events", Response::events());
        auto out = startListener();
        QVERIFY(fake->waitForEventStreams(1));
        QVERIFY(stores->log.isEmpty()); // the first open of a run reloads nothing

        fake->pushEvent(": ping");
        clock->advance(LiveRefresh::kShortestOpenStream); // the stream was really open
        fake->closeEventStreams();
        QVERIFY(clock->waitForSleepers(1));
        QCOMPARE(clock->requestedSleeps(), QList<Millis>({3s}));
        stores->wordsLoadTakes = 5s;
        clock->advanceToNext();
        QVERIFY(fake->waitForEventStreams(1));
        QTRY_COMPARE_WITH_TIMEOUT(stores->log, QStringList({"words!"}), 5000);

        // While the catch-up runs, a change event waits unread.
        fake->pushEvent("event: changed");
        QVERIFY(roundTrip());
        QCOMPARE(stores->log, QStringList({"words!"}));
        clock->advanceToNext(); // the word-list load finishes
        // The event's refresh skips the word list fetched a moment ago.
        QTRY_COMPARE_WITH_TIMEOUT(stores->log, QStringList({"words!", "words done", "books!", "books!"}), 5000);
        QVERIFY(!out->finished);
    }

    void changeEventsArePrefixTests_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("refreshes");
        QTest::addRow("exact") << QByteArray("event: changed") << 1;
        QTest::addRow("longer") << QByteArray("event: changed-words") << 1;
        QTest::addRow("crlf") << QByteArray("event: changed\r") << 1;
        QTest::addRow("no blank") << QByteArray("event:changed") << 0;
        QTest::addRow("capital") << QByteArray("Event: changed") << 0;
        QTest::addRow("leading blank") << QByteArray(" event: changed") << 0;
        QTest::addRow("data line") << QByteArray("data: event: changed") << 0;
        QTest::addRow("other event") << QByteArray("event: ping") << 0;
    }
    void changeEventsArePrefixTests()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, refreshes);
        fake->on("GET", "/events", Response::events());
        auto out = startListener();
        QVERIFY(fake->waitForEventStreams(1));
        fake->pushEvent(line);
        fake->pushEvent(": then a known change");
        fake->pushEvent("event: changed");
        QTRY_COMPARE_WITH_TIMEOUT(stores->log.count("books!"), refreshes + 1, 5000);
        QVERIFY(roundTrip());
        QCOMPARE(stores->log.count("books!"), refreshes + 1);
        // Words are reloaded only when the last fetch is at least a second old.
        QCOMPARE(stores->log.count("words!"), 1);
    }

    // A change skipped for a fresh list may have come after that fetch: one more fetch follows
    // when the second has passed, however many changes were skipped meanwhile.
    void skippedWordListsGetOneTrailingFetch()
    {
        fake->on("GET", "/events", Response::events());
        auto out = startListener();
        QVERIFY(fake->waitForEventStreams(1));
        fake->pushEvent("event: changed");
        QTRY_COMPARE_WITH_TIMEOUT(stores->log, QStringList({"words!", "words done", "books!"}), 5000);
        for (int i = 0; i < 2; ++i) {
            clock->advance(40ms);
            fake->pushEvent("event: changed");
            QTRY_COMPARE_WITH_TIMEOUT(stores->log.count("books!"), i + 2, 5000);
        }
        QCOMPARE(stores->log.count("words!"), 1);
        QCOMPARE(clock->sleepers(), 1);
        clock->advance(919ms);
        QCOMPARE(clock->sleepers(), 1); // still waiting for its second
        QCOMPARE(stores->log.count("words!"), 1);
        clock->advance(1ms); // a second after the fetch
        QTRY_COMPARE_WITH_TIMEOUT(stores->log.count("words!"), 2, 5000);
        QCOMPARE(clock->sleepers(), 0);

        // Signing out cancels a waiting one.
        clock->advance(100ms);
        fake->pushEvent("event: changed");
        QVERIFY(clock->waitForSleepers(1));
        signOut.request_stop();
        QTRY_VERIFY_WITH_TIMEOUT(out->finished, 5000);
        QCOMPARE(clock->sleepers(), 0); // the waiting reload went with the listener
        clock->advance(5s);
        QCOMPARE(stores->log.count("words!"), 2);
    }
};

QTEST_GUILESS_MAIN(TstLiveRefresh)
#include "tst_liverefresh.moc"
