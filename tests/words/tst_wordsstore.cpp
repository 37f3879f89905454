#include "BackendFixture.h"
#include "LogCapture.h"
#include "TaskRunner.h"
#include "WordFixture.h"

#include "core/threads/FreedMemory.h"
#include "core/threads/WorkerPool.h"
#include "words/WordsAPI.h"
#include "words/WordsStore.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <malloc.h>

using namespace vesk;
using namespace vesk::test;

class TstWordsStore : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<words::WordsStore> store;

    // A store that has loaded `list`.
    void loadWith(const QJsonArray &list)
    {
        fake->enqueue("GET", "/words", Response::data(list));
        QVERIFY(run(store->load(true)).ok());
        QCOMPARE(store->words().size(), list.size());
    }

    QStringList ids() const
    {
        QStringList out;
        for (const words::Word &w : store->words())
            out << w.id;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        store = std::make_unique<words::WordsStore>(*client);
    }
    void cleanup()
    {
        store.reset();
        stopBackend();
    }

    void startsEmptyAndLoadsOnce()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        clock.advance(7s);
        words::WordsStore fresh(*client);
        QVERIFY(!fresh.loaded() && !fresh.isLoading() && !fresh.loadFailed() && fresh.words().isEmpty());
        QCOMPARE(fresh.lastFetch(), words::WordsStore::distantPast());
        QVERIFY(fresh.fetchAge() > Millis(std::numeric_limits<qint64>::max() / 8));

        fake->on("GET", "/words", Response::data(wordsJson(3)).withDelay(Millis(100)));
        QSignalSpy loading(&fresh, &words::WordsStore::isLoadingChanged);
        QVERIFY(run(fresh.load(false)).ok());
        QCOMPARE(loading.size(), 2); // true while the empty list loads, then false
        QVERIFY(fresh.loaded());
        QCOMPARE(fresh.words().size(), 3);
        QCOMPARE(fresh.lastFetch(), 7s);

        QVERIFY(run(fresh.load(false)).ok());
        QCOMPARE(fake->count("GET", "/words"), 1); // loaded: nothing sent

        // A forced reload asked while another runs goes out after it, and keeps isLoading false.
        auto first = start(fresh.load(true));
        auto second = start(fresh.load(true));
        QVERIFY(fake->waitForRequests(3));
        QTRY_VERIFY(first->finished && second->finished);
        QCOMPARE(loading.size(), 2);
    }

    void unforcedLoadsWaitForTheOneUnderWay()
    {
        VirtualClock answers;
        BackendClock delays(*fake, answers);
        fake->on("GET", "/words", Response::data(wordsJson(3)).withDelay(Millis(150)));
        auto first = start(store->load(false));
        QVERIFY(fake->waitForRequests(1));
        auto second = start(store->load(false));
        QVERIFY(!second->finished);
        answers.advance(Millis(150));
        QTRY_VERIFY(first->finished && second->finished);
        QVERIFY(first->ok() && second->ok());
        QCOMPARE(fake->count("GET", "/words"), 1);
        QCOMPARE(store->words().size(), 3);

        // A failed load releases its waiters too; the next unforced load asks again.
        store->reset();
        fake->on("GET", "/words", Response::error(500, "down").withDelay(Millis(100)));
        auto failing = start(store->load(false));
        QVERIFY(fake->waitForRequests(2));
        auto waiting = start(store->load(false));
        QVERIFY(!waiting->finished);
        answers.advance(Millis(100));
        QTRY_VERIFY(failing->finished && waiting->finished);
        QVERIFY(store->loadFailed());
        fake->on("GET", "/words", Response::data(wordsJson(1)));
        QVERIFY(run(store->load(false)).ok());
        QCOMPARE(fake->count("GET", "/words"), 3);
    }

    void changesMadeWhileAListLoadsAreKept()
    {
        VirtualClock answers;
        BackendClock delays(*fake, answers);
        loadWith({wordJson("a"), wordJson("b")});
        // A word added while the next answer is on its way: the answer is compared with the list
        // as it is when it arrives, and the duplicate check knows every word once it is built.
        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("a"), wordJson("b", {{"translation", "новый"}})})
                                           .withDelay(Millis(150)));
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        auto load = start(store->load(true));
        QVERIFY(fake->waitForRequests(2));
        store->upsert(decodedWord(wordJson("n")));
        answers.advance(Millis(150));
        QTRY_VERIFY(load->finished);
        QCOMPARE(ids(), QStringList({"n", "a", "b"}));
        const auto change = changes.last().first().value<words::WordsChange>();
        QCOMPARE(change.updated, QStringList{"b"});
        QVERIFY(change.removed.isEmpty() && change.added.isEmpty());
        store->upsert(decodedWord(wordJson("m")));
        QVERIFY(store->contains("word m") && store->contains("новый") && store->contains("word n"));
        QTRY_VERIFY(store->containsIndexReady());
        QVERIFY(store->contains("word m") && store->contains("новый") && store->contains("word n"));
        QVERIFY(!store->contains("перевод b"));
    }

    // A held index waits for its hold's end, and the duplicate check answers meanwhile; a change
    // made meanwhile is in it once it is built, and a sign-out drops the build that waited.
    void aHeldIndexIsBuiltOnceLetGo()
    {
        store->holdIndex(true);
        loadWith({wordJson("a"), wordJson("b")});
        store->upsert(decodedWord(wordJson("n")));
        // An index built at once would be built by now: the pool's work done and its answers in.
        QVERIFY(workerPool().waitForDone(5000));
        QCoreApplication::sendPostedEvents();
        QVERIFY(!store->containsIndexReady());
        QVERIFY(store->contains("word a") && store->contains("word n") && !store->contains("word z"));
        store->holdIndex(false);
        QTRY_VERIFY(store->containsIndexReady());
        QVERIFY(store->contains("word a") && store->contains("word n") && !store->contains("word z"));

        store->holdIndex(true);
        loadWith({wordJson("c")});
        QVERIFY(!store->containsIndexReady());
        store->reset();
        QVERIFY(store->containsIndexReady());
        store->holdIndex(false);
        QVERIFY(store->containsIndexReady());
        QVERIFY(!store->contains("word c"));
    }

    // The back end may write a list answer before a change made here reaches it: the change
    // stays over that answer. One made before the load was sent is the answer's to settle.
    void aChangeMadeWhileALoadIsOnItsWayOutlivesItsAnswer_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("beforeSending");
        QTest::addColumn<QStringList>("expected"); // ids, then the translation of c
        QTest::addRow("quick add of a new word") << "add" << false << QStringList{"n", "a", "b", "c", "d", "перевод c"};
        QTest::addRow("quick add of a listed word") << "upsert" << false << QStringList{"a", "b", "c", "d", "mine"};
        QTest::addRow("edit") << "update" << false << QStringList{"a", "b", "c", "d", "mine"};
        QTest::addRow("practice answer") << "replace" << false << QStringList{"a", "b", "c", "d", "mine"};
        QTest::addRow("practice answer, unlisted word") << "replaceUnlisted" << false
                                                        << QStringList{"a", "b", "c", "d", "перевод c"};
        QTest::addRow("delete") << "delete" << false << QStringList{"a", "b", "d", ""};
        QTest::addRow("quick add before the load was sent") << "add" << true << QStringList{"a", "b", "c", "d", "перевод c"};
        QTest::addRow("edit before the load was sent") << "update" << true << QStringList{"a", "b", "c", "d", "перевод c"};
    }
    void aChangeMadeWhileALoadIsOnItsWayOutlivesItsAnswer()
    {
        QFETCH(QString, change);
        QFETCH(bool, beforeSending);
        QFETCH(QStringList, expected);
        loadWith({wordJson("a"), wordJson("b"), wordJson("c")});
        const QJsonObject mine = wordJson("c", {{"translation", "mine"}});
        fake->on("PUT", "/words/:id", Response::data(mine));
        fake->on("DELETE", "/words/:id", Response::empty(204));
        // The list as the back end had it when it answered: b changed and d added elsewhere.
        const QJsonArray answer{wordJson("a"), wordJson("b", {{"progress", 30}}), wordJson("c"), wordJson("d")};
        fake->on("GET", "/words", Response::data(answer).heldBack());

        const auto makeChange = [&] {
            if (change == "add")
                store->upsert(decodedWord(wordJson("n")));
            else if (change == "upsert")
                store->upsert(decodedWord(mine));
            else if (change == "update")
                QVERIFY(run(store->update("c", words::WordWriteBody{"word c", "mine"})).ok());
            else if (change == "replace")
                store->replace(decodedWord(mine));
            else if (change == "replaceUnlisted")
                store->replace(decodedWord(wordJson("z")));
            else if (change == "delete")
                QVERIFY(run(store->deleteWord("c")).ok());
        };
        std::shared_ptr<Outcome<void>> load;
        if (beforeSending) {
            makeChange();
            load = start(store->load(true));
        } else {
            load = start(store->load(true));
            QTRY_COMPARE(fake->heldCount(), 1);
            makeChange();
        }
        QTRY_COMPARE(fake->heldCount(), 1);
        fake->releaseHeld();
        QTRY_VERIFY(load->finished);

        const QString translation = expected.takeLast();
        QCOMPARE(ids(), expected);
        const words::Word *c = store->find("c");
        QCOMPARE(c ? c->translation : QString(), translation);
        QCOMPARE(store->find("b")->progress, 30);
        QTRY_VERIFY(store->containsIndexReady());
        QCOMPARE(store->contains("word n"), expected.contains("n"));
        QCOMPARE(store->contains("mine"), translation == "mine");

        // The next load answers alone again.
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("a")}));
        QVERIFY(run(store->load(true)).ok());
        QCOMPARE(ids(), QStringList{"a"});
    }

    void failedLoads()
    {
        // Empty list: the failure shows, and the next success clears it.
        fake->enqueue("GET", "/words", Response::error(500, "down"));
        QSignalSpy failed(store.get(), &words::WordsStore::loadFailedChanged);
        QVERIFY(run(store->load(false)).ok()); // never throws
        QVERIFY(store->loadFailed());
        QVERIFY(!store->loaded() && !store->isLoading());
        QCOMPARE(store->lastFetch(), words::WordsStore::distantPast());

        loadWith(wordsJson(50));
        QVERIFY(!store->loadFailed());
        QCOMPARE(failed.size(), 2);

        // With 50 words shown, failures of any kind keep them and leave the flags alone.
        const Millis fetched = store->lastFetch();
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        fake->enqueue("GET", "/words", Response::error(503, "busy"));
        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("a"), wordJson("b", {{"status", "mastered"}})}));
        fake->enqueue("GET", "/words", Response::data(QJsonObject{}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(run(store->load(true)).ok());
        QCOMPARE(store->words().size(), 50);
        QVERIFY(!store->loadFailed() && !store->isLoading() && store->loaded());
        QCOMPARE(store->lastFetch(), fetched);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(failed.size(), 2);
    }

    // The first list is decoded while it arrives; what it gives is what decoding the whole
    // answer gives, and an answer that would not decode whole loads nothing.
    void firstListGivesWhatTheWholeAnswerGives_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("pieceSize"); // 0: sent at once
        QTest::addColumn<bool>("loads");
        QJsonArray tricky = wordsJson(3000);
        tricky[1700] = wordJson("w1700", {{"word", "a},{\"id\":\"x\"}]}"}, {"description", "\\"}});
        const QByteArray list = QJsonDocument(QJsonObject{{"data", tricky}}).toJson(QJsonDocument::Compact);
        QJsonArray broken = wordsJson(3000);
        broken[2100] = wordJson("w2100", {{"word", 21}});
        QTest::addRow("in pieces") << list << 65536 << true;
        QTest::addRow("at once") << list << 0 << true;
        QTest::addRow("indented") << QJsonDocument(QJsonObject{{"data", tricky}}).toJson() << 4096 << true;
        QTest::addRow("another member first") << QByteArray(R"({"count":3000,"data":)" + QJsonDocument(tricky).toJson(QJsonDocument::Compact) + "}") << 65536 << true;
        QTest::addRow("a broken word") << QJsonDocument(QJsonObject{{"data", broken}}).toJson(QJsonDocument::Compact) << 65536 << false;
        QTest::addRow("cut short") << list.chopped(300) << 65536 << false;
    }
    void firstListGivesWhatTheWholeAnswerGives()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, pieceSize);
        QFETCH(bool, loads);
        fake->on("GET", "/words", pieceSize > 0 ? Response::dribbled(body, pieceSize, 1ms, "application/json")
                                                : Response::text(200, body, "application/json"));
        QVERIFY(run(store->load(false)).ok());
        QCOMPARE(store->loadFailed(), !loads);
        QCOMPARE(store->loaded(), loads);
        if (loads)
            QVERIFY(store->words() == words::WordsAPI::decodeWords(body));
        else
            QVERIFY(store->words().isEmpty());
    }

    void identicalReloadNotifiesNobody()
    {
        loadWith(wordsJson(20));
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        QSignalSpy loaded(store.get(), &words::WordsStore::loadedChanged);
        QSignalSpy failed(store.get(), &words::WordsStore::loadFailedChanged);
        QSignalSpy loading(store.get(), &words::WordsStore::isLoadingChanged);
        loadWith(wordsJson(20));
        QCOMPARE(changes.size() + loaded.size() + failed.size() + loading.size(), 0);

        // After a change made here the same answer is the list again, not "nothing new".
        store->upsert(decodedWord(wordJson("local")));
        QCOMPARE(changes.size(), 1);
        loadWith(wordsJson(20));
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.last().first().value<words::WordsChange>().removed, QStringList{"local"});
        QVERIFY(!store->contains("word local"));
    }

    // A reload reads its answer as it arrives, against the pieces of the answer loaded before:
    // what it gives is what decoding the whole answer gives. An answer that is not of the form
    // the loaded one was is asked for once more and decoded whole.
    void aReloadGivesWhatItsWholeAnswerGives_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("requests");
        const QByteArray list = wordsAnswer(3000);
        QTest::addRow("unchanged") << list << true << 1;
        QTest::addRow("a word changed in the middle") << QByteArray(list).replace("\"w1500\"", "\"w1500b\"") << true << 1;
        QTest::addRow("a word more at the end") << wordsAnswer(3001) << true << 1;
        QTest::addRow("the first word gone") << QByteArray("{\"data\":[" + list.sliced(list.indexOf(",{") + 1)) << true << 1;
        QTest::addRow("another member first") << QByteArray(R"({"count":3000,"data":)" + list.sliced(8)) << true << 2;
        QTest::addRow("cut short") << list.chopped(300) << false << 2;
    }
    void aReloadGivesWhatItsWholeAnswerGives()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, loads);
        QFETCH(int, requests);
        const QByteArray first = wordsAnswer(3000);
        fake->enqueue("GET", "/words", Response::dribbled(first, 65536, 1ms));
        QVERIFY(run(store->load(true)).ok());
        const QList<words::Word> before = store->words();
        QCOMPARE(before.size(), 3000);
        fake->clearRequests();
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        fake->on("GET", "/words", Response::dribbled(body, 65536, 1ms));
        QVERIFY(run(store->load(true)).ok());
        QTRY_COMPARE(fake->count("GET", "/words"), requests);
        QTRY_VERIFY(!store->isLoadInFlight());
        if (!loads) {
            QVERIFY(store->words() == before);
            QCOMPARE(store->lastLoadFailure(), words::WordsStore::LoadFailure::Server);
            QVERIFY(!store->loadFailed()); // the list stays
            return;
        }
        const QList<words::Word> whole = words::WordsAPI::decodeWords(body);
        QVERIFY(store->words() == whole);
        QCOMPARE(changes.size(), whole == before ? 0 : 1);
        if (body == first)
            QCOMPARE(store->words().constData(), before.constData());
    }

    // A reload read as it arrived, one of whose pieces does not decode, says what is wrong with
    // its answer (not that an answer it did not keep is empty), before it asks again.
    void aReloadWhosePieceFailsSaysWhy()
    {
        const QByteArray first = wordsAnswer(3000);
        fake->enqueue("GET", "/words", Response::dribbled(first, 65536, 1ms));
        QVERIFY(run(store->load(true)).ok());
        const qsizetype at = first.indexOf("\"w1500\"") + 2;
        fake->enqueue("GET", "/words", Response::dribbled(QByteArray(first).replace(at, 1, "\xff"), 65536, 1ms));
        fake->on("GET", "/words", Response::dribbled(first, 65536, 1ms));
        LogCapture log("vesk.net");
        QVERIFY(run(store->load(true)).ok());
        QTRY_COMPARE(fake->count("GET", "/words"), 3);
        QTRY_VERIFY(!store->isLoadInFlight());
        QCOMPARE(log.errors(), QStringList{"unreadable answer: the answer is not valid JSON (The input is not valid UTF-8)"});
        QCOMPARE(store->words().size(), 3000);
    }

    // An unchanged reload does not hold its answer beside the list: once the answer is in, the
    // process holds little more than before it was asked for.
    void anUnchangedReloadDoesNotHoldItsAnswer()
    {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
        QSKIP("counts what the GNU C library's allocator holds");
#endif
        const QByteArray body = wordsAnswer(50000);
        fake->on("GET", "/words", Response::text(200, body, "application/json"));
        QVERIFY(run(store->load(true), 60000).ok());
        QTRY_VERIFY_WITH_TIMEOUT(store->containsIndexReady(), 60000);
        releaseFreedMemory();
        const auto heldBytes = [] {
            const struct mallinfo2 info = mallinfo2();
            return qint64(info.uordblks + info.hblkhd);
        };
        const qint64 before = heldBytes();
        qint64 answered = -1;
        connect(store.get(), &words::WordsStore::isFetchingChanged, this, [&](bool fetching) {
            if (!fetching)
                answered = heldBytes();
        });
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        QVERIFY(run(store->load(true), 60000).ok());
        QCOMPARE(changes.size(), 0);
        QVERIFY(answered > 0);
        QVERIFY2(answered - before < body.size() / 2,
                 qPrintable(QStringLiteral("%1 bytes more for an answer of %2").arg(answered - before).arg(body.size())));
    }

    // The first list: every id is new, each once and in list order; repeated ids show as a
    // different order.
    void firstLoadAddsEveryIdOnce_data()
    {
        QTest::addColumn<QJsonArray>("list");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<bool>("reordered");
        QTest::addRow("distinct ids") << QJsonArray{wordJson("b"), wordJson("a")} << QStringList{"b", "a"} << false;
        QTest::addRow("a repeated id")
            << QJsonArray{wordJson("b"), wordJson("a"), wordJson("b")} << QStringList{"b", "a"} << true;
        // A big list: ids repeated next to each other and far apart.
        QJsonArray big;
        QStringList bigAdded;
        for (int i = 0; i < 1500; ++i) {
            const QString id = QStringLiteral("w%1").arg(i);
            big.append(wordJson(id));
            bigAdded.append(id);
        }
        QTest::addRow("big, distinct ids") << big << bigAdded << false;
        big.insert(3, wordJson("w1"));    // close by
        big.insert(1200, wordJson("w7")); // far apart
        big.append(wordJson("w1499"));    // the last id, at the very end
        QTest::addRow("big, repeated ids") << big << bigAdded << true;
    }
    void firstLoadAddsEveryIdOnce()
    {
        QFETCH(QJsonArray, list);
        QFETCH(QStringList, added);
        QFETCH(bool, reordered);
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        loadWith(list);
        QCOMPARE(changes.size(), 1);
        const auto change = changes.first().first().value<words::WordsChange>();
        QCOMPARE(change.added, added);
        QCOMPARE(change.reordered, reordered);
        QVERIFY(change.updated.isEmpty() && change.removed.isEmpty() && !change.reset);
    }

    // On one core the pool has one thread and the list is decoded on it: nothing the decode
    // waits for may need a second one. The first list and a changed one load whole.
    // The big lists below are written as bytes: the same answer as the list made as JSON.
    void aBigListIsWrittenAsTheJsonList()
    {
        QCOMPARE(wordsAnswer(3, "x"), QJsonDocument(QJsonObject{{"data", wordsJson(3, "x")}}).toJson(QJsonDocument::Compact));
    }

    void aBigListLoadsOnOneCore_data()
    {
        QTest::addColumn<int>("pieceSize"); // 0: sent at once
        QTest::addRow("as it arrives") << 65536;
        QTest::addRow("at once") << 0;
    }
    void aBigListLoadsOnOneCore()
    {
        QFETCH(int, pieceSize);
        QThreadPool &pool = workerPool();
        const int threads = pool.maxThreadCount();
        pool.setMaxThreadCount(1);
        const auto restore = qScopeGuard([&] { pool.setMaxThreadCount(threads); });
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        for (const QString prefix : {"w", "v"}) {
            const QByteArray body = wordsAnswer(10000, prefix);
            fake->on("GET", "/words", pieceSize > 0 ? Response::dribbled(body, pieceSize, 1ms)
                                                    : Response::text(200, body, "application/json"));
            QVERIFY(run(store->load(true), 60000).ok());
            QCOMPARE(store->words().size(), 10000);
            QCOMPARE(store->words().constLast().id, prefix + "9999");
        }
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes.first().first().value<words::WordsChange>().added.size(), 10000);
        QCOMPARE(changes.last().first().value<words::WordsChange>().removed.size(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(store->containsIndexReady(), 60000);
    }

    // Stopped while the list is on its way or decoding (the program quits), a load gives up:
    // nothing of the list is delivered, the store says no failure, and no index is built.
    void aStoppedLoadDeliversNothing_data()
    {
        QTest::addColumn<int>("pieceSize"); // 0: sent at once
        QTest::addColumn<bool>("whileFetching");
        QTest::addRow("as it arrives, while fetching") << 65536 << true;
        QTest::addRow("as it arrives, while decoding") << 65536 << false;
        QTest::addRow("at once, while decoding") << 0 << false;
    }
    void aStoppedLoadDeliversNothing()
    {
        QFETCH(int, pieceSize);
        QFETCH(bool, whileFetching);
        const QByteArray body = wordsAnswer(50000);
        fake->on("GET", "/words", pieceSize > 0 ? Response::dribbled(body, pieceSize, 1ms)
                                                : Response::text(200, body, "application/json"));
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        QSignalSpy failed(store.get(), &words::WordsStore::loadFailedChanged);
        QSignalSpy fetching(store.get(), &words::WordsStore::isFetchingChanged);
        auto load = start(store->load(true));
        QVERIFY(fetching.wait(30000));
        if (!whileFetching)
            QTRY_VERIFY_WITH_TIMEOUT(!store->isFetching(), 30000); // the decode has started
        store->stopBackgroundWork();
        QTRY_VERIFY_WITH_TIMEOUT(load->finished, 60000);
        QVERIFY(workerPool().waitForDone(60000));
        QCoreApplication::processEvents();
        QVERIFY(store->words().isEmpty());
        QCOMPARE(changes.size(), 0);
        QVERIFY(!store->loaded() && !store->loadFailed());
        QCOMPARE(failed.size(), 0);
        QVERIFY(!store->isLoadInFlight());
    }
    // The index of a loaded list, stopped while it is built, is given up.
    void aStoppedIndexIsNotBuilt()
    {
        store->holdIndex(true);
        loadWith(wordsJson(2000));
        store->holdIndex(false);
        store->stopBackgroundWork();
        QVERIFY(workerPool().waitForDone(60000));
        QCoreApplication::processEvents();
        QVERIFY(!store->containsIndexReady());
    }

    void reloadSaysWhatChanged()
    {
        loadWith({wordJson("a"), wordJson("b"), wordJson("c")});
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        loadWith({wordJson("a"), wordJson("c", {{"progress", 30}}), wordJson("d")});
        QCOMPARE(changes.size(), 1);
        const auto change = changes.first().first().value<words::WordsChange>();
        QCOMPARE(change.added, QStringList{"d"});
        QCOMPARE(change.updated, QStringList{"c"});
        QCOMPARE(change.removed, QStringList{"b"});
        QVERIFY(!change.reordered && !change.reset);

        loadWith({wordJson("d"), wordJson("a"), wordJson("c", {{"progress", 30}})});
        const auto moved = changes.last().first().value<words::WordsChange>();
        QVERIFY(moved.reordered);
        QVERIFY(moved.added.isEmpty() && moved.updated.isEmpty() && moved.removed.isEmpty());
    }

    // The filter index built with the decode orders and narrows the list as one built on the spot
    // does, for every order; a change made here retires it.
    void loadedFilterIndexMatchesOneBuiltHere_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("learningOnly");
        QTest::addRow("newest") << int(words::WordSort::Newest) << QString() << false;
        QTest::addRow("oldest") << int(words::WordSort::Oldest) << QString() << false;
        QTest::addRow("alphabetical") << int(words::WordSort::Alpha) << QString() << false;
        QTest::addRow("progress") << int(words::WordSort::Progress) << QString() << false;
        QTest::addRow("newest, searched") << int(words::WordSort::Newest) << QStringLiteral("1") << false;
        QTest::addRow("newest, learning only") << int(words::WordSort::Newest) << QString() << true;
        QTest::addRow("progress, searched, learning only") << int(words::WordSort::Progress) << QStringLiteral("w") << true;
    }
    void loadedFilterIndexMatchesOneBuiltHere()
    {
        QFETCH(int, sort);
        QFETCH(QString, search);
        QFETCH(bool, learningOnly);
        // Equal, missing and unreadable dates and equal progress, out of order: ties keep the
        // list's order.
        const QStringList dates{"2026-01-02T00:00:00Z", "", "2026-01-05T10:00:00.5Z", "2026-01-02T00:00:00Z",
                                "someday", "2025-12-31T23:59:59+02:00", "2026-01-05T10:00:00.5Z"};
        QJsonArray list;
        for (int i = 0; i < 21; ++i) {
            const QString date = dates[i % dates.size()];
            list.append(wordJson("w" + QString::number(i),
                                 {{"word", QStringLiteral("%1 word").arg(QChar(u'z' - i % 9))},
                                  {"created_at", date.isEmpty() ? kAbsent : QJsonValue(date)},
                                  {"progress", (i * 7) % 4 * 25},
                                  {"status", i % 3 ? "learning" : "new"}}));
        }
        loadWith(list);
        QVERIFY(store->loadedFilterIndex());
        words::WordFilters filters;
        filters.sort = words::WordSort(sort);
        if (learningOnly)
            filters.statuses = {words::WordStatus::Learning};
        words::WordFilterIndex loaded = *store->loadedFilterIndex();
        const QList<qsizetype> expected = filterAndSort(store->words(), search, filters);
        QCOMPARE(expected.size(), learningOnly ? 14 : search.isEmpty() ? 21 : 11);
        QCOMPARE(loaded.filterAndSort(store->words(), search, filters), expected);

        store->upsert(decodedWord(wordJson("local")));
        QVERIFY(!store->loadedFilterIndex());
        loadWith(list);
        QVERIFY(store->loadedFilterIndex());
        store->reset();
        QVERIFY(!store->loadedFilterIndex());
    }

    void contains_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::addRow("spaces around") << " Apple " << true;
        QTest::addRow("tab before") << "\tapple" << true;
        QTest::addRow("upper case") << "APPLE" << true;
        QTest::addRow("trailing line break") << "apple\n" << false;
        QTest::addRow("whole translation") << "Яблоко; Яблоня" << true;
        QTest::addRow("second variant") << "яблоня" << true;
        QTest::addRow("variant of a numbered list") << "здание" << true;
        QTest::addRow("bracketed remark is no variant") << "устар." << false;
        QTest::addRow("decomposed accent") << QString::fromUtf8("cafe\u0301") << true;
        QTest::addRow("part of a word") << "app" << false;
        QTest::addRow("other word") << "pear" << false;
    }
    void contains()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QVERIFY(!store->contains("apple"));
        loadWith({wordJson("1", {{"word", "apple"}, {"translation", "яблоко; яблоня"}}),
                  wordJson("2", {{"word", "house"}, {"translation", "1) дом, здание; 2) жильё (устар.)"}}),
                  wordJson("3", {{"word", QString::fromUtf8("café")}, {"translation", "кафе"}})});
        QCOMPARE(store->contains(text), expected);
    }

    void upsertAndReplace()
    {
        loadWith({wordJson("a"), wordJson("b")});
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);

        store->replace(decodedWord(wordJson("x")));
        QCOMPARE(ids(), QStringList({"a", "b"}));
        store->replace(decodedWord(wordJson("b")));
        QCOMPARE(changes.size(), 0); // same word: nothing changed

        store->replace(decodedWord(wordJson("b", {{"progress", 50}})));
        QCOMPARE(store->words().at(1).progress, 50);
        QCOMPARE(changes.last().first().value<words::WordsChange>().updated, QStringList{"b"});

        store->upsert(decodedWord(wordJson("a", {{"status", "learning"}})));
        QCOMPARE(ids(), QStringList({"a", "b"}));
        QCOMPARE(store->words().at(0).status, words::WordStatus::Learning);

        store->upsert(decodedWord(wordJson("n")));
        QCOMPARE(ids(), QStringList({"n", "a", "b"}));
        QCOMPARE(changes.last().first().value<words::WordsChange>().added, QStringList{"n"});
        QVERIFY(store->contains("word n"));
        QCOMPARE(changes.size(), 3);
    }

    void setStatusSendsTheRightBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("progress");
        QTest::addRow("learned") << int(words::WordStatus::Learned) << 100;
        QTest::addRow("new") << int(words::WordStatus::New) << 0;
        QTest::addRow("postponed") << int(words::WordStatus::Postponed) << 42;
        QTest::addRow("learning") << int(words::WordStatus::Learning) << 42;
    }
    void setStatusSendsTheRightBody()
    {
        QFETCH(int, status);
        QFETCH(int, progress);
        const QJsonObject stored = wordJson("a", {{"progress", 42}, {"status", "learning"}, {"transcription", "t"},
                                                  {"example", "e"}, {"origin", "o"}, {"tip", "hint"}, {"type", "IDIOM"}});
        loadWith({stored});
        const QString wire = json::EnumCodec<words::WordStatus>::toWire(words::WordStatus(status));
        fake->on("PUT", "/words/:id", Response::data(wordJson("a", {{"status", wire}, {"progress", progress}})));

        QVERIFY(run(store->setStatus("a", words::WordStatus(status))).ok());
        const QJsonObject body = fake->requests("PUT", "/words/a").first().json();
        QCOMPARE(body, (QJsonObject{{"word", "word a"}, {"translation", "перевод a"}, {"status", wire}, {"progress", progress},
                                    {"tip", "hint"}, {"language", "en"}, {"translatedTo", "ru"}, {"type", "IDIOM"}}));
        QCOMPARE(store->words().first().status, words::WordStatus(status));
    }

    void updateAndDelete()
    {
        loadWith({wordJson("a"), wordJson("b"), wordJson("a", {{"progress", 9}})});

        // A refused change leaves the store as it was and reaches the caller.
        fake->enqueue("PUT", "/words/:id", Response::error(400, "bad"));
        const auto refused = run(store->update("b", words::WordWriteBody{"b", "x"}));
        QCOMPARE(refused.errorAs<ApiError>()->status(), 400);
        QCOMPARE(store->words().at(1), decodedWord(wordJson("b")));

        // The answer replaces the word by id, looked up again when it arrives.
        VirtualClock answers;
        BackendClock delays(*fake, answers);
        fake->enqueue("PUT", "/words/:id", Response::data(wordJson("b", {{"translation", "x"}})).withDelay(Millis(150)));
        auto pending = start(store->update("b", words::WordWriteBody{"b", "x"}));
        QVERIFY(fake->waitForRequests(int(fake->requests().size()) + 1));
        store->upsert(decodedWord(wordJson("c")));
        answers.advance(Millis(150));
        QTRY_VERIFY(pending->finished);
        QVERIFY(pending->ok());
        QCOMPARE(ids(), QStringList({"c", "a", "b", "a"}));
        QCOMPARE(store->words().at(2).translation, "x");
        QVERIFY(store->contains("x") && store->contains("word c"));
        QVERIFY(!store->contains("перевод b"));

        // A failed delete removes nothing; a successful one removes every word of that id.
        fake->enqueue("DELETE", "/words/:id", Response::error(500, "no"));
        QVERIFY(!run(store->deleteWord("a")).ok());
        QCOMPARE(store->words().size(), 4);
        fake->enqueue("DELETE", "/words/:id", Response::empty(204));
        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        QVERIFY(run(store->deleteWord("a")).ok());
        QCOMPARE(ids(), QStringList({"c", "b"}));
        QCOMPARE(changes.first().first().value<words::WordsChange>().removed, QStringList{"a"});
        QVERIFY(!store->contains("word a"));
        QVERIFY(store->contains("word b"));
    }

    void resetDropsLateAnswers()
    {
        VirtualClock answers;
        BackendClock delays(*fake, answers);
        loadWith({wordJson("a")});
        fake->enqueue("GET", "/words", Response::data(wordsJson(5)).withDelay(Millis(200)));
        fake->enqueue("PUT", "/words/:id", Response::data(wordJson("a", {{"progress", 80}})).withDelay(Millis(200)));
        auto load = start(store->load(true));
        auto update = start(store->update("a", words::WordWriteBody{"a", "b"}));
        QVERIFY(fake->waitForRequests(3));

        QSignalSpy changes(store.get(), &words::WordsStore::wordsChanged);
        store->reset();
        QVERIFY(changes.first().first().value<words::WordsChange>().reset);
        QVERIFY(!store->loaded() && !store->loadFailed() && !store->isLoading() && store->words().isEmpty());

        answers.advance(Millis(200)); // the late answers come
        QTRY_VERIFY(load->finished && update->finished);
        QVERIFY(store->words().isEmpty());
        QVERIFY(!store->loaded());
        QCOMPARE(changes.size(), 1);

        // The next load after a reset always fetches.
        loadWith(wordsJson(2));
        QVERIFY(store->loaded());

        // An unforced load after a reset waits for no load of the session before it: the new
        // session's list is fetched and shown, even while the old answer is still on its way.
        fake->enqueue("GET", "/words", Response::data(wordsJson(5)).withDelay(Millis(200)));
        auto stale = start(store->load(true));
        QVERIFY(fake->waitForRequests(5));
        store->reset();
        fake->enqueue("GET", "/words", Response::data(wordsJson(3, "n")));
        auto fresh = start(store->load(false));
        QVERIFY(fake->waitForRequests(6));
        QTRY_VERIFY(fresh->finished);
        QVERIFY(fresh->ok());
        QCOMPARE(store->words().size(), 3);
        answers.advance(Millis(200));
        QTRY_VERIFY(stale->finished);
        QCOMPARE(store->words().size(), 3);
    }

    // A reload asked for while the list loads (a change the back end announced meanwhile) is not
    // fetched beside it: one load follows it for every ask meanwhile, and its answer is the list.
    // A sign-out ends the reload that waited, unsent.
    void aReloadAskedWhileTheListLoadsFollowsIt()
    {
        int sentWhileOneWasOut = 0;
        int asked = 0;
        fake->handle("GET", "/words", [&](const RecordedRequest &) {
            if (fake->heldCount() > 0)
                ++sentWhileOneWasOut;
            return ++asked == 1 ? Response::data(wordsJson(3, "old")).heldBack() : Response::data(wordsJson(2, "new"));
        });
        auto loading = start(store->load(false));
        QTRY_COMPARE(fake->heldCount(), 1);
        auto changed = start(store->load(true));
        auto changedAgain = start(store->load(true));
        auto opened = start(store->load(false));
        QVERIFY(!changed->finished && !changedAgain->finished && !opened->finished);
        fake->releaseHeld();
        QTRY_VERIFY(loading->finished && changed->finished && changedAgain->finished && opened->finished);
        QCOMPARE(ids(), QStringList({"new0", "new1"}));
        QCOMPARE(asked, 2);
        QCOMPARE(sentWhileOneWasOut, 0);
        QVERIFY(!store->isLoading() && !store->isLoadInFlight());

        asked = 0;
        auto next = start(store->load(true));
        QTRY_COMPARE(fake->heldCount(), 1);
        auto queued = start(store->load(true));
        store->reset();
        QTRY_VERIFY(queued->finished);
        fake->releaseHeld();
        QTRY_VERIFY(next->finished);
        QCOMPARE(asked, 1);
        QVERIFY(store->words().isEmpty() && !store->loaded());
    }
};

QTEST_GUILESS_MAIN(TstWordsStore)
#include "tst_wordsstore.moc"
