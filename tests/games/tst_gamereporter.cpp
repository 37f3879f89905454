/*
 * Checks what becomes of a game's answers, from the report to the word list. A test loads the
 * store from a fake backend, reports an answer through a GameReporter, and then looks at the posts
 * the backend recorded and the progress the store holds. The post goes out through a
 * PracticeReporter that lives apart from the GameReporter, so either the game or the store can go
 * while a reply is on its way. The store has to be loaded before the answer is reported, since the
 * tests compare its words before and after.
 */
#include "GameFixture.h"
#include "MemorySecretStore.h"

#include "games/GameReporter.h"
#include "words/PracticeReporter.h"

#include "RoundTrip.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::games;
using namespace vesk::test;

namespace {

// The progress of 40 is the mark the tests look for: a word starts at 0, so 40 in the store means
// that this reply was applied.
QJsonObject practiceReply(const QString &id, const QString &status = QStringLiteral("learning"))
{
    QJsonObject w = gameWord(id, QStringLiteral("house"), QStringLiteral("дом"), status);
    w["progress"] = 40;
    return QJsonObject{{"word", w}, {"gain", 10}, {"event", "promoted"}};
}

// Loads the store and waits for it.
bool loadStore(GameFixture &bed)
{
    bool done = false;
    // The pointers are passed as arguments, not captured: a coroutine keeps its arguments in its
    // own frame, while captures would go with this temporary lambda at the end of the statement,
    // before load() has finished.
    [](words::WordsStore *s, bool *done) -> QCoro::Task<> {
        co_await s->load();
        *done = true;
    }(bed.store.get(), &done);
    return QTest::qWaitFor([&] { return done; }, 30000); // a load can take seconds in the sanitizer tree on a busy machine
}

} // namespace

class TstGameReporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstAnswerOnlyReactsAndPosts()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(4)));
        QVERIFY(loadStore(bed));
        bed.fake->on("POST", "/practice/:id", Response::data(practiceReply("w0")));
        GameReporter reporter(QStringLiteral("recognition"), bed.practice.get(), *bed.fox);
        reporter.reportAnswer("w0", false);
        // A second answer for the same word is swallowed even though its outcome differs: one sad
        // chirp and one post with "wrong" are all that follow.
        reporter.reportAnswer("w0", true);
        QCOMPARE(bed.chirps, QList<vesk::FoxMood>{vesk::FoxMood::Sad});
        QVERIFY(bed.waitFor("POST", "/practice/w0"));
        // Gives a second post time to arrive, so that the count of 1 below means something.
        QVERIFY(roundTrip(*bed.fake, *bed.client));
        const QList<RecordedRequest> posts = bed.fake->requests("POST", "/practice/w0");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json(), QJsonObject({{"exercise", "recognition"}, {"outcome", "wrong"}}));
        QTRY_COMPARE(bed.store->find("w0")->progress, 40);

        // A new go reports again.
        reporter.clearReported();
        reporter.reportAnswer("w0", true);
        // Waits for the second post, as the first is still on record.
        QVERIFY(bed.waitFor("POST", "/practice/w0", 2));
        QCOMPARE(bed.fake->requests("POST", "/practice/w0").at(1).json().value("outcome").toString(),
                 QStringLiteral("correct"));
        bed.advance(2s);
        QCOMPARE(bed.fox->mood(), vesk::FoxMood::Idle);
        bed.tearDown();
    }

    void failuresChangeNothing_data()
    {
        QTest::addColumn<Response>("reply");
        QTest::addRow("500") << Response::error(500, "boom");
        QTest::addRow("not JSON") << Response::text(200, "<html>");
        // The answer is for w0 but the reply carries w1, so neither word may change.
        QTest::addRow("another word") << Response::data(practiceReply("w1", "learned"));
    }
    void failuresChangeNothing()
    {
        QFETCH(Response, reply);
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(4)));
        QVERIFY(loadStore(bed));
        const QList<words::Word> before = bed.store->words();
        bed.fake->on("POST", "/practice/:id", reply);
        GameReporter reporter(QStringLiteral("recall"), bed.practice.get(), *bed.fox);
        reporter.reportAnswer("w0", true);
        QVERIFY(bed.waitFor("POST", "/practice/w0"));
        QVERIFY(roundTrip(*bed.fake, *bed.client)); // the reply has been dealt with
        QCOMPARE(bed.store->words(), before);
        // A failed post still counts as reported; a repeat of w0 stays silent until
        // clearReported().
        QVERIFY(reporter.reported().contains("w0"));
        bed.tearDown();
    }

    void refusedConnectionLeavesTheStore()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(4)));
        QVERIFY(loadStore(bed));
        const QList<words::Word> before = bed.store->words();
        // A client for a port nobody listens on.
        APIClient refused(QUrl(QStringLiteral("http://127.0.0.1:1/api")), std::make_unique<MemorySecretStore>());
        words::PracticeReporter practice(refused, *bed.store);
        GameReporter reporter(QStringLiteral("recall"), &practice, *bed.fox);
        QSignalSpy failed(&practice, &words::PracticeReporter::reportFailed);
        reporter.reportAnswer("w0", true);
        // Each attempt fails at once; the retries come after 2, 4 and 8 s on the clock, which
        // moves on a second at each look until the answer is given up.
        QTRY_VERIFY_WITH_TIMEOUT((bed.advance(1s), failed.size() == 1), 10000);
        QCOMPARE(bed.store->words(), before);
        bed.tearDown();
    }

    void replyAfterTheGameWentStillUpdatesTheStore()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(4)));
        QVERIFY(loadStore(bed));
        // Ties the backend's delays to the test clock, which holds the reply back until
        // advance(100ms).
        BackendClock delays(*bed.fake, *bed.clock);
        bed.fake->on("POST", "/practice/:id", Response::data(practiceReply("w0")).withDelay(100ms));
        {
            // The block ends the reporter's life before the reply is released.
            GameReporter reporter(QStringLiteral("recognition"), bed.practice.get(), *bed.fox);
            reporter.reportAnswer("w0", true);
        }
        QVERIFY(bed.waitFor("POST", "/practice/w0"));
        QCOMPARE(bed.store->find("w0")->progress, 0);
        bed.advance(100ms);
        QTRY_COMPARE(bed.store->find("w0")->progress, 40);
        bed.tearDown();
    }

    void replyAfterTheStoreWentIsDropped()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(4)));
        QVERIFY(loadStore(bed));
        BackendClock delays(*bed.fake, *bed.clock);
        bed.fake->on("POST", "/practice/:id", Response::data(practiceReply("w0")).withDelay(100ms));
        GameReporter reporter(QStringLiteral("recognition"), bed.practice.get(), *bed.fox);
        reporter.reportAnswer("w0", true);
        QVERIFY(bed.waitFor("POST", "/practice/w0"));
        // Here the reporter stays and the store goes, with the post already received but not yet
        // answered.
        bed.store.reset();
        bed.advance(100ms);
        // The reply is taken and dropped: the answer is no longer pending, and not sent again.
        QTRY_COMPARE(bed.practice->pending(), 0);
        QVERIFY(roundTrip(*bed.fake, *bed.client));
        QCOMPARE(bed.fake->count("POST", "/practice/w0"), 1);
        bed.tearDown();
    }
};

QTEST_GUILESS_MAIN(TstGameReporter)
#include "tst_gamereporter.moc"
