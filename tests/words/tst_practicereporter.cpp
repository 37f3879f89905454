// Practice answers against the fake back end, in virtual time: failed reports are sent again
// after growing waits and announced when they still fail, one word's reports keep their order,
// and a sign-out drops what was not sent.
#include "TaskRunner.h"
#include "WordFixture.h"
#include "WordStoreFixture.h"

#include "words/PracticeReporter.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::test;

namespace {

// The gain is fixed at 5, so a test can tell that the decoded reply reached its callback; the
// progress shows whether the store took the word.
Response practiceReply(const QString &id, int progress)
{
    return Response::data(QJsonObject{{"word", wordJson(id, {{"status", "learning"}, {"progress", progress}})}, {"gain", 5}});
}

Response droppedConnection()
{
    // The reply itself would be a good one, so the broken connection alone makes the attempt fail.
    Response r = practiceReply("a", 60);
    r.dropAfter = 0;
    return r;
}

} // namespace

class TstPracticeReporter : public QObject
{
    Q_OBJECT

    WordStoreFixture bed;
    // Built on the bed's client and store, so it has to go before them: cleanup() resets it first,
    // and as a later member it is also destroyed before the bed.
    std::unique_ptr<words::PracticeReporter> reporter;
    // One entry for each report that has ended, in the order they ended; nullopt means that no
    // result came back.
    QList<std::optional<words::PracticeResult>> replies;

    void report(const QString &id, const QString &outcome)
    {
        reporter->report(id, words::PracticeBody{QStringLiteral("recall"), outcome, {}, {}},
                         [this](const std::optional<words::PracticeResult> &result) { replies << result; });
    }
    // Reads what reached the back end, failed attempts included, so a report sent three times
    // appears three times.
    QStringList outcomes(const QString &id) const
    {
        QStringList out;
        for (const RecordedRequest &r : bed.fake->requests("POST", "/practice/" + id))
            out << r.json().value("outcome").toString();
        return out;
    }
    // Lets the reporter's wait before its next try pass, once it waits and for as long as it
    // should; false when it does not.
    [[nodiscard]] bool passTheWait(Millis wait)
    {
        // The failed attempt's answer may take seconds in the sanitizer tree on a busy machine.
        if (!bed.clock->waitForSleepers(1) || bed.clock->requestedSleeps().last() != wait)
            return false;
        bed.clock->advance(wait);
        return true;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(bed.setUp());
        bed.fake->on("GET", "/words", Response::data(QJsonArray{wordJson("a"), wordJson("b")}));
        // The store must hold "a" before a test starts, since the tests follow the pointer from
        // find() without checking it.
        QVERIFY(run(bed.store->load()).ok());
        reporter = std::make_unique<words::PracticeReporter>(*bed.client, *bed.store);
        // One test object serves all the tests and their data rows, so entries from the run before
        // would spoil the counts.
        replies.clear();
    }
    void cleanup()
    {
        reporter.reset();
        bed.tearDown();
    }

    void aFailedReportIsSentAgainAfterGrowingWaits_data()
    {
        QTest::addColumn<Response>("failure");
        QTest::addRow("502") << Response::error(502, "Bad gateway");
        QTest::addRow("503") << Response::error(503, "Down");
        QTest::addRow("429") << Response::error(429, "Slow down");
        QTest::addRow("connection dropped") << droppedConnection();
    }
    void aFailedReportIsSentAgainAfterGrowingWaits()
    {
        QFETCH(Response, failure);
        QSignalSpy failed(reporter.get(), &words::PracticeReporter::reportFailed);
        // Queued answers are used up before the standing one set by on(): two tries fail and the
        // third succeeds.
        bed.fake->enqueue("POST", "/practice/:id", failure);
        bed.fake->enqueue("POST", "/practice/:id", failure);
        bed.fake->on("POST", "/practice/:id", practiceReply("a", 60));
        report("a", "correct");
        // The attempt has to reach the back end before its wait can be checked. The waits double,
        // 2 s and then 4 s.
        QTRY_COMPARE(outcomes("a").size(), 1);
        QVERIFY(passTheWait(2s));
        QTRY_COMPARE(outcomes("a").size(), 2);
        QVERIFY(passTheWait(4s));
        QTRY_COMPARE(replies.size(), 1);
        QVERIFY(replies.constFirst().has_value());
        QCOMPARE(replies.constFirst()->gain, 5);
        QCOMPARE(bed.store->find("a")->progress, 60);
        QCOMPARE(outcomes("a"), (QStringList{"correct", "correct", "correct"}));
        // Taken once: never sent again.
        bed.clock->advance(60s);
        // Gives a stray resend, woken by the minute that just passed, its chance to go out before
        // the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(outcomes("a").size(), 3);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(reporter->pending(), 0);
    }

    void aReportThatStillFailsIsAnnounced()
    {
        QSignalSpy failed(reporter.get(), &words::PracticeReporter::reportFailed);
        bed.fake->on("POST", "/practice/:id", Response::error(502, "Bad gateway"));
        report("a", "wrong");
        // Three waits lie between four attempts. After the last failure there is no further wait,
        // which the sleeper count at the end confirms.
        for (const Millis wait : {2s, 4s, 8s})
            QVERIFY(passTheWait(wait));
        QTRY_COMPARE(replies.size(), 1);
        QCOMPARE(replies.constFirst(), std::nullopt);
        QCOMPARE(outcomes("a").size(), words::PracticeReporter::maxAttempts);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.constFirst().constFirst().toString(), QStringLiteral("a"));
        QCOMPARE(bed.clock->sleepers(), 0);
    }

    void failuresNotWorthRepeating_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<bool>("announced");
        QTest::addRow("404") << Response::error(404, "No such word") << true;
        QTest::addRow("400") << Response::error(400, "Bad outcome") << true;
        // The back end took the answer; only its reply is unreadable.
        QTest::addRow("unreadable reply") << Response::text(200, "<html>") << false;
    }
    void failuresNotWorthRepeating()
    {
        QFETCH(Response, answer);
        QFETCH(bool, announced);
        QSignalSpy failed(reporter.get(), &words::PracticeReporter::reportFailed);
        // A copy, so the comparison at the end shows that a failed report left the stored word
        // alone, even where the back end took the answer.
        const words::Word before = *bed.store->find("a");
        bed.fake->on("POST", "/practice/:id", answer);
        report("a", "correct");
        QTRY_COMPARE(replies.size(), 1);
        QCOMPARE(replies.constFirst(), std::nullopt);
        QCOMPARE(outcomes("a").size(), 1);
        QCOMPARE(bed.clock->sleepers(), 0);
        QCOMPARE(failed.count(), announced ? 1 : 0);
        QCOMPARE(*bed.store->find("a"), before);
    }

    void oneWordsReportsKeepTheirOrder()
    {
        // The first request to arrive takes this failure, and it has to be the "wrong" for "a".
        // The handler then answers with the id from the path, so "a" and "b" each get their own
        // word back.
        bed.fake->enqueue("POST", "/practice/:id", Response::error(502, "Bad gateway"));
        bed.fake->handle("POST", "/practice/:id", [](const RecordedRequest &r) { return practiceReply(r.params.value("id"), 50); });
        report("a", "wrong");
        report("a", "correct");
        report("b", "correct");
        // Another word is not held up; the second answer for "a" waits for the first one's retry.
        QTRY_COMPARE(outcomes("b").size(), 1);
        // The "correct" for "a" is still held back here, although "b" has already gone out.
        QCOMPARE(outcomes("a"), QStringList{"wrong"});
        QVERIFY(passTheWait(2s));
        QTRY_COMPARE(outcomes("a"), (QStringList{"wrong", "wrong", "correct"}));
        QTRY_COMPARE(replies.size(), 3);
    }

    void aSignOutDropsWhatWasNotSent()
    {
        QSignalSpy failed(reporter.get(), &words::PracticeReporter::reportFailed);
        bed.fake->enqueue("POST", "/practice/:id", Response::error(502, "Bad gateway"));
        // Would accept a resend, so a report that was not dropped would show up as a second
        // request and a reply with a value.
        bed.fake->on("POST", "/practice/:id", practiceReply("a", 60));
        report("a", "correct");
        report("a", "wrong");
        // Puts the sign-out between two tries: the first report has failed and is waiting, and the
        // second is queued behind it.
        QVERIFY(bed.clock->waitForSleepers(1));
        bed.store->reset();
        bed.clock->advance(2s);
        // Both callbacks still run, with nullopt, so a caller is not left waiting. Unlike a report
        // that ran out of attempts, a dropped one is not announced.
        QTRY_COMPARE(replies.size(), 2);
        QCOMPARE(replies, (QList<std::optional<words::PracticeResult>>{std::nullopt, std::nullopt}));
        QCOMPARE(outcomes("a").size(), 1);
        QCOMPARE(failed.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstPracticeReporter)
#include "tst_practicereporter.moc"
