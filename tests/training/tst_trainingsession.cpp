// A whole session against the fake back end: selection, card preparation, reports and replies,
// the counters and what the screen is told to show.
#include "BackendFixture.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "core/time/Clock.h"
#include "platform/Speech.h"
#include "training/TrainingPrefsStore.h"
#include "training/TrainingSession.h"
#include "training/ui/SessionScreens.h"
#include "ui/fox/FoxReaction.h"
#include "wordcard/WordCardCache.h"
#include "words/PracticeReporter.h"
#include "words/WordFixture.h"
#include "words/WordsStore.h"

#include "RoundTrip.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::training;
using namespace vesk::test;
using vesk::FoxMood;

namespace {

// Makes no sound and counts the stop calls, so that tests can tell when the session silences
// speech.
struct CountingSpeaker : platform::Speaker
{
    int stops = 0;
    void speak(const QString &, const std::optional<QString> &, float) override {}
    void stop() override { ++stops; }
};

// Builds the body of a practice reply. With no event given the key is left out altogether, not
// sent as an empty text.
QJsonObject reply(const QJsonObject &word, int gain, const QString &event = {})
{
    QJsonObject r{{"word", word}, {"gain", gain}};
    if (!event.isEmpty())
        r.insert("event", event);
    return r;
}

} // namespace

// Lets FoxMood be a column of the summary table below.
Q_DECLARE_METATYPE(vesk::FoxMood)

class TstTrainingSession : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<words::WordsStore> words;
    // This and the next few objects are rebuilt by init() for each test. The reporter and the
    // preferences store are built over other members, which sets the order in init() and
    // cleanup().
    std::unique_ptr<words::PracticeReporter> practice;
    std::unique_ptr<wordcard::WordCardCache> cards;
    std::unique_ptr<vesk::ui::FoxReaction> fox;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<TrainingPrefsStore> prefs;
    CountingSpeaker speaker;
    // A fixed seed makes runs repeatable. The generator is not seeded again between tests, so what
    // a test draws also depends on the tests that ran before it.
    QRandomGenerator random{42};

    // The session gets plain pointers and owns none of these services. Each test keeps its session
    // in a local variable, so it is gone before cleanup() destroys what it points to.
    std::unique_ptr<TrainingSession> makeSession()
    {
        TrainingSession::Services s;
        s.words = words.get();
        s.prefs = prefs.get();
        s.cards = cards.get();
        s.practice = practice.get();
        s.fox = fox.get();
        s.speaker = &speaker;
        s.random = &random;
        return std::make_unique<TrainingSession>(s);
    }

    // Starts a session and waits until its first step shows.
    void startAndWaitForSteps(TrainingSession &session)
    {
        // Starting only sets things going: the list has to load and the first card may have to be
        // prepared, and both need the event loop that the wait below runs.
        session.start();
        QTRY_COMPARE_WITH_TIMEOUT(session.phase(), TrainingSession::Phase::Step, 5000);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend());
        // Default answers for the card routes, so that preparing can finish quickly in tests that
        // do not care about cards. A test that does care sets the route again with a delay.
        fake->on("GET", "/word-cards/lookup", Response::data(QJsonValue::Null));
        fake->on("POST", "/word-cards", Response::data(QJsonObject{}));
        words = std::make_unique<words::WordsStore>(*client);
        practice = std::make_unique<words::PracticeReporter>(*client, *words);
        cards = std::make_unique<wordcard::WordCardCache>(*client);
        // The callback does nothing, because the tests read the mood from the object itself.
        fox = std::make_unique<vesk::ui::FoxReaction>([](FoxMood) {});
        dir = std::make_unique<QTemporaryDir>();
        // A new file in a new directory, so no choice made by an earlier test is read back.
        defaults = std::make_unique<Defaults>(dir->filePath("d.json"));
        prefs = std::make_unique<TrainingPrefsStore>(*defaults);
        // Every eligible word trains (the default size takes only due and new words).
        prefs->setSize(SessionSize::All);
        // The speaker is a plain member and lives through the whole run, so its count has to be
        // cleared by hand.
        speaker.stops = 0;
    }
    void cleanup()
    {
        // Users go before what they use: the preferences before the defaults, the reporter before
        // the words, and all that hold the client before the back end stops. The directory is left
        // for the next init() to replace, when no Defaults object uses it any more.
        prefs.reset();
        defaults.reset();
        cards.reset();
        practice.reset();
        words.reset();
        stopBackend();
        fox.reset();
    }

    void reportsAndReplies()
    {
        // One learning word (progress 50): a native and an English recall.
        const QJsonObject word = wordJson("a/b?c#d", {{"status", "learning"}, {"progress", 50}, {"word", "house"}, {"translation", "дом"}});
        // The word's id holds a slash, a question mark and a hash, each of which would change the
        // meaning of a URL if it were sent as it is.
        fake->on("GET", "/words", Response::data(QJsonArray{word}));
        QJsonObject updated = word;
        updated["progress"] = 60;
        fake->on("POST", "/practice/:id", Response::data(reply(updated, 3, "reviewed")));
        auto session = makeSession();
        startAndWaitForSteps(*session);
        // A learning word with no review stage gives two steps here, one for each direction of
        // recall.
        QCOMPARE(session->steps().size(), 2);

        QSignalSpy gains(session.get(), &TrainingSession::gainArrived);
        // The answer carries one tip and two mistakes, which the report must pass on in that
        // order.
        session->recallAnswered(session->currentStep()->word, RecallAnswer{"correct", 1, 2});
        QCOMPARE(session->stats().correct, 1);
        // An answer helped by a tip or marred by mistakes still counts as correct, but does not
        // lengthen the streak. Both counters move at once, before the server has replied.
        QCOMPARE(session->stats().streak, 0);
        // The id must stay a single path segment: the slash becomes %2F, the question mark %3F and
        // the hash %23.
        QTRY_COMPARE(fake->count("POST", "/practice/a%2Fb%3Fc%23d"), 1);
        const RecordedRequest sent = fake->requests("POST", "/practice/a%2Fb%3Fc%23d").first();
        QCOMPARE(sent.json(), (QJsonObject{{"exercise", "recall"}, {"outcome", "correct"}, {"tipsUsed", 1}, {"mistakes", 2}}));
        // The reply: the stored word replaced, the gain shown on its own step and added.
        QTRY_COMPARE(session->stats().totalGain, 3);
        // The event "reviewed" in the reply raises this counter; the local answer alone does not.
        QCOMPARE(session->stats().reviewed, 1);
        QCOMPARE(words->find("a/b?c#d")->progress, 60);
        QCOMPARE(session->lastGain(), std::optional<qint64>(3));
        QCOMPARE(gains.count(), 1);

        // After Next the gain of a late reply is added but not shown.
        session->advance();
        // Moving on silences whatever was being spoken for the old step.
        QCOMPARE(speaker.stops, 1);
        QCOMPARE(session->lastGain(), std::nullopt);
        // The delay keeps this reply on its way while the session moves on. It has no event, only
        // a gain.
        fake->on("POST", "/practice/:id", Response::data(reply(updated, 3)).withDelay(300ms));
        session->recallAnswered(session->currentStep()->word, RecallAnswer{"correct", 0, 0});
        session->advance();
        // That was the second of two steps, so advancing ends the session while its last report is
        // still unanswered.
        QVERIFY(session->isDone());
        // The late gain is added even after the end: 3 + 3 = 6.
        QTRY_COMPARE(session->stats().totalGain, 6);
        QCOMPARE(session->lastGain(), std::nullopt);
        // Only the second answer, free of tips and mistakes, counted: a run of one.
        QCOMPARE(session->stats().bestStreak, 1);
    }

    void recognitionReportsAndFillers()
    {
        // Three new words make one match step; with two learned fillers in the list.
        QJsonArray list;
        // Ids n0 to n2 are the words being practised; the f words below are there only to fill up
        // the match.
        for (int i = 0; i < 3; ++i)
            list.append(wordJson(QString("n%1").arg(i)));
        for (int i = 0; i < 4; ++i)
            list.append(wordJson(QString("f%1").arg(i), {{"status", "learned"}, {"progress", 100}}));
        fake->on("GET", "/words", Response::data(list));
        // Echoes the asked id back as the word, so each report gets a reply about its own word.
        fake->handle("POST", "/practice/:id", [](const RecordedRequest &r) {
            return Response::data(reply(wordJson(r.params.value("id")), 1));
        });
        auto session = makeSession();
        startAndWaitForSteps(*session);
        const TrainingStep match = *session->currentStep();
        QCOMPARE(match.kind, TrainingStep::Kind::Match);
        // Only the three new words are to be reported, though five are on show: 3 + 2 fillers.
        QCOMPARE(match.practiceIds.size(), 3);
        QCOMPARE(match.words.size(), 5);
        QList<MatchResult> results;
        // One result for each shown word, fillers included, with n1 as the only miss.
        for (const words::Word &w : match.words)
            results.append({w, w.id != "n1"});
        session->matchSolved(results, match.practiceIds);
        // The statistics look at the practised ids alone: n0 and n2 right, n1 wrong. Counting the
        // fillers would give 4.
        QCOMPARE(session->stats().correct, 2);
        QCOMPARE(session->stats().wrong, 1);
        QTRY_COMPARE(fake->count("POST", "/practice/n0") + fake->count("POST", "/practice/n1") + fake->count("POST", "/practice/n2"), 3);
        // Which two of the four fillers were picked is up to the generator, so all four are
        // checked for the absence of a report.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(fake->count("POST", QString("/practice/f%1").arg(i)), 0);
        // A recognition report has just these two fields; the tips and mistakes of a recall are
        // not sent.
        QCOMPARE(fake->requests("POST", "/practice/n1").first().json(), (QJsonObject{{"exercise", "recognition"}, {"outcome", "wrong"}}));
        QCOMPARE(fake->requests("POST", "/practice/n0").first().json(), (QJsonObject{{"exercise", "recognition"}, {"outcome", "correct"}}));
        QCOMPARE(fox->mood(), FoxMood::Happy); // 4 of 5 on the first try, fillers counted

        // One wrong choice is enough to turn the mood, and it adds to the miss left by n1: 1 + 1 =
        // 2.
        session->choiceAnswered(match.words[0], false);
        QCOMPARE(fox->mood(), FoxMood::Sad);
        QCOMPARE(session->stats().wrong, 2);
    }

    // Three ways for a reply to be of no use: an error status, a good status with JSON that breaks
    // off, and valid JSON that lacks the word.
    void failedRepliesChangeNothing_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addRow("500") << Response::error(500, "down");
        QTest::addRow("malformed") << Response::text(200, "{\"data\": {\"word\": 3", "application/json");
        // The gain of 5 is readable, but without a word the reply is refused as a whole, so the
        // total stays 0.
        QTest::addRow("no word") << Response::data(QJsonObject{{"gain", 5}});
    }
    void failedRepliesChangeNothing()
    {
        QFETCH(Response, answer);
        const QJsonObject word = wordJson("w", {{"status", "learning"}, {"progress", 50}});
        fake->on("GET", "/words", Response::data(QJsonArray{word}));
        fake->on("POST", "/practice/:id", answer);
        auto session = makeSession();
        startAndWaitForSteps(*session);
        // A copy is taken because a reply may replace the stored word. The lookup can be
        // dereferenced since the list is loaded by the time a step shows.
        const words::Word before = *words->find("w");
        session->recallAnswered(before, RecallAnswer{"skipped", 0, 0});
        // A skip is counted locally, whatever becomes of its report.
        QCOMPARE(session->stats().skipped, 1);
        // The count rises when the request reaches the fake, which is before the client has
        // handled the answer. Checking for no change at this point would prove nothing, hence the
        // round trip that follows.
        QTRY_COMPARE(fake->count("POST", "/practice/w"), 1);
        QVERIFY(roundTrip(*fake, *client)); // the answer has been dealt with
        QCOMPARE(*words->find("w"), before);
        QCOMPARE(session->stats().totalGain, 0);
        QCOMPARE(session->lastGain(), std::nullopt);
    }

    // A report that fails is sent again after a wait, and its reply still counts.
    void aFailedReportIsSentAgain()
    {
        // The clock is declared before the scope that installs it, and the session after both, so
        // the session is destroyed while the virtual clock is still in place.
        VirtualClock clock;
        ScopedClock scoped(clock);
        const QJsonObject word = wordJson("w", {{"status", "learning"}, {"progress", 50}});
        fake->on("GET", "/words", Response::data(QJsonArray{word}));
        QJsonObject updated = word;
        updated["progress"] = 60;
        // The queued answer is used once and ahead of the standing one: the first report gets the
        // 502 and the second the real reply.
        fake->enqueue("POST", "/practice/:id", Response::error(502, "Bad gateway"));
        fake->on("POST", "/practice/:id", Response::data(reply(updated, 3, "reviewed")));
        auto session = makeSession();
        // The usual start helper will not do, since it never moves the virtual clock and the wait
        // for cards could not run out.
        session->start();
        QTRY_COMPARE(session->phase(), TrainingSession::Phase::Preparing);
        // The cards' wait ends within its 8 s of virtual time.
        for (int i = 0; i < 100 && session->phase() != TrainingSession::Phase::Step; ++i) {
            // Up to 100 steps of 100 ms make 10 s, which is more than the 8 s needed. Events are
            // handled after each step so that woken timers and replies can act before time moves
            // on.
            clock.advance(100ms);
            QCoreApplication::processEvents();
        }
        QCOMPARE(session->phase(), TrainingSession::Phase::Step);
        session->recallAnswered(session->currentStep()->word, RecallAnswer{"correct", 0, 0});
        // The clock may move only once the reporter has asked for its wait. Moved earlier, the
        // time would pass before the sleep began, and the retry would not come due.
        QTRY_VERIFY(clock.requestedSleeps().contains(words::PracticeReporter::firstRetryWait));
        // Nothing has been sent again yet: the retry waits for the clock.
        QCOMPARE(fake->count("POST", "/practice/w"), 1);
        clock.advance(words::PracticeReporter::firstRetryWait);
        QTRY_COMPARE(fake->count("POST", "/practice/w"), 2);
        // The failed attempt adds nothing, so the gain of 3 counts once although two requests were
        // made.
        QTRY_COMPARE(session->stats().totalGain, 3);
        QCOMPARE(session->stats().reviewed, 1);
        QCOMPARE(words->find("w")->progress, 60);
        QCOMPARE(session->lastGain(), std::optional<qint64>(3));
    }

    void tryAgainDropsTheOldRunsGain()
    {
        const QJsonObject word = wordJson("w", {{"status", "learning"}, {"progress", 50}});
        fake->on("GET", "/words", Response::data(QJsonArray{word}));
        QJsonObject updated = word;
        updated["progress"] = 70;
        // The delay makes the reply arrive after the retry below, when the run that asked for it
        // is over.
        fake->on("POST", "/practice/:id", Response::data(reply(updated, 3, "promoted")).withDelay(300ms));
        auto session = makeSession();
        startAndWaitForSteps(*session);
        session->recallAnswered(session->currentStep()->word, RecallAnswer{"correct", 0, 0});
        session->retry();
        QTRY_COMPARE_WITH_TIMEOUT(session->phase(), TrainingSession::Phase::Step, 5000);
        // The word itself is still updated, since the server's state holds for whichever run is
        // showing.
        QTRY_COMPARE(words->find("w")->progress, 70);
        // Gives the session a turn of the event loop in which it could wrongly take the old gain.
        // Without it the comparison might come too early to notice.
        QVERIFY(nextTurn());
        QCOMPARE(session->stats(), SessionStats{});
        QCOMPARE(session->lastGain(), std::nullopt);
    }

    void tryAgainWithNothingLeftSaysWhenTheNextReviewIs()
    {
        // The review date is in the past, so the word is due. The reply moves it to 2030, after
        // which nothing is left to train.
        const QJsonObject due = wordJson("d", {{"status", "learning"}, {"progress", 50}, {"review_stage", 2},
                                               {"next_review_at", "2020-01-01T00:00:00Z"}});
        fake->on("GET", "/words", Response::data(QJsonArray{due}));
        QJsonObject later = due;
        later["review_stage"] = 3;
        later["next_review_at"] = "2030-12-14T12:00:00Z";
        fake->on("POST", "/practice/:id", Response::data(reply(later, 2, "scheduled")));
        auto session = makeSession();
        startAndWaitForSteps(*session);
        // A word with a review stage gets one step, unlike the plain learning words of the other
        // tests, which get two.
        QCOMPARE(session->steps().size(), 1);
        session->recallAnswered(session->currentStep()->word, RecallAnswer{"correct", 0, 0});
        // The retry selects from the stored words, so the new date has to be in the store first.
        // Otherwise the word would still look due and be trained again.
        QTRY_COMPARE(words->find("d")->reviewStage, std::optional<qint64>(3));
        session->advance();
        QVERIFY(session->isDone());
        session->retry();
        QTRY_COMPARE(session->phase(), TrainingSession::Phase::Message);
        QCOMPARE(session->message(), "You're all caught up! Your next review is on December 14.");
    }

    void cardsThatNeverComeWaitEightSeconds()
    {
        VirtualClock clock;
        ScopedClock scoped(clock);
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w", {{"status", "learning"}, {"progress", 50}})}));
        // An answer held back for 60 s is far longer than the session is willing to wait, so it is
        // the limit that ends the preparation.
        fake->on("POST", "/word-cards", Response::data(QJsonObject{}).withDelay(60s));
        auto session = makeSession();
        session->start();
        QTRY_COMPARE(session->phase(), TrainingSession::Phase::Preparing);
        QCOMPARE(session->preparingTotal(), 1);
        clock.advance(7900ms);
        // Lets due timers act; without it the phase could look unchanged only because nothing had
        // been delivered yet.
        QCoreApplication::processEvents();
        QCOMPARE(session->phase(), TrainingSession::Phase::Preparing);
        // 7.9 s + 0.2 s = 8.1 s, just beyond the limit, so the first step shows without its card.
        clock.advance(200ms);
        QTRY_COMPARE(session->phase(), TrainingSession::Phase::Step);
        QCOMPARE(fox->mood(), FoxMood::Wave);
        // Lets the fox settle and the card request time out before the clock goes.
        clock.advance(61s);
        QCoreApplication::processEvents();
    }

    // Only the card the first step looks up holds the first step back (a match step looks none
    // up); the others are asked for, in turn, once it shows, and closing the screen sends none of
    // those still waiting.
    void firstStepWaitsOnlyForItsOwnCard_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("waitedFor");
        // Ten words in either case. A recall needs the card of its own word, so one is awaited; a
        // match needs none.
        QTest::addRow("a recall first") << "learning" << 50 << 1;
        QTest::addRow("a match first") << "new" << 0 << 0;
    }
    void firstStepWaitsOnlyForItsOwnCard()
    {
        QFETCH(QString, status);
        QFETCH(int, progress);
        QFETCH(int, waitedFor);
        constexpr int count = 10;
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(wordJson(QString("w%1").arg(i), {{"status", status}, {"progress", progress}}));
        fake->on("GET", "/words", Response::data(list));
        // The cards' answers wait on a clock of their own: they stay in flight until it moves.
        VirtualClock answers;
        // Only the fake's delays follow this clock. The session keeps ordinary time, so moving the
        // clock releases answers without shortening the session's own wait.
        BackendClock delays(*fake, answers);
        fake->on("POST", "/word-cards", Response::data(QJsonObject{}).withDelay(200ms));
        auto session = makeSession();
        session->start();
        if (waitedFor > 0) {
            QTRY_COMPARE(session->phase(), TrainingSession::Phase::Preparing);
            QCOMPARE(session->preparingTotal(), waitedFor);
            QTRY_COMPARE(fake->count("POST", "/word-cards"), waitedFor);
            // A full exchange with the back end gives a second card request time to show up, so
            // the unchanged count below means that none was sent.
            QVERIFY(roundTrip(*fake, *client));
            QCOMPARE(fake->count("POST", "/word-cards"), waitedFor);
            QCOMPARE(session->phase(), TrainingSession::Phase::Preparing);
            // Releases the one awaited answer, which lets the first step show.
            answers.advance(200ms);
        }
        QTRY_COMPARE(session->phase(), TrainingSession::Phase::Step);
        // Only the awaited card can be in the cache; the answers to later requests are still held
        // back.
        QCOMPARE(cards->size(), waitedFor);
        const int running = cards->maxInFlight();
        QTRY_COMPARE(cards->inFlight(), running);
        // What is neither fetched nor in flight is waiting. If the limit were 3, a recall first
        // would leave 10 - 1 - 3 = 6 and a match first 10 - 0 - 3 = 7.
        QCOMPARE(cards->queued(), count - waitedFor - running);
        QCOMPARE(session->phase(), TrainingSession::Phase::Step);
        // Destroying the session empties the queue at once, but the requests already sent are not
        // taken back.
        session.reset();
        QCOMPARE(cards->queued(), 0);
        // The cards in flight are answered and kept; none waiting goes out after them.
        QTRY_VERIFY((answers.advance(200ms), cards->inFlight() == 0));
        // Another exchange, so that a request wrongly sent from the queue would have arrived
        // before the counts are compared.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("POST", "/word-cards"), waitedFor + running);
        QCOMPARE(cards->size(), waitedFor + running);
    }

    void messages_data()
    {
        QTest::addColumn<QJsonArray>("list");
        QTest::addColumn<QString>("types"); // "" or a type name
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("message");
        // Staged for review but not due until 2030, so there is a date to name and nothing to
        // train.
        const QJsonObject later = wordJson("l", {{"status", "learning"}, {"review_stage", 2}, {"next_review_at", "2030-12-14T12:00:00Z"}});
        QTest::addRow("caught up") << QJsonArray{later} << "" << "firstNew" << "You're all caught up! Your next review is on December 14.";
        QTest::addRow("no words") << QJsonArray{} << "" << "firstNew" << "Add a few words to your list to start training.";
        // The list is not empty, but the type filter leaves nothing; this must read differently
        // from having no words.
        QTest::addRow("no word of the type") << QJsonArray{wordJson("a")} << "IDIOM" << "firstNew"
                                             << "No words of the chosen types to train. Choose other types in the training preferences.";
        // The word is eligible, but it is neither new nor due for a review, and the default size
        // takes only those.
        QTest::addRow("size selects none") << QJsonArray{wordJson("a", {{"status", "learning"}, {"progress", 50}})} << "" << "firstNew"
                                           << "No words fit this session size. Change it in the training preferences.";
    }
    void messages()
    {
        QFETCH(QJsonArray, list);
        QFETCH(QString, types);
        QFETCH(QString, size);
        QFETCH(QString, message);
        fake->on("GET", "/words", Response::data(list));
        // An empty set of types means no filter, so only the row that names a type narrows the
        // list.
        TrainingPrefs p{parseSessionSize(size), {}};
        if (!types.isEmpty())
            p.types.insert(*json::EnumCodec<words::WordType>::fromWire(types));
        // Replaces the size that init() chose, which would take every eligible word and hide the
        // last message.
        prefs->setPrefs(p);
        auto session = makeSession();
        session->start();
        QTRY_COMPARE(session->phase(), TrainingSession::Phase::Message);
        QCOMPARE(session->message(), message);
    }

    void aLoadedListGoesStraightToTheSteps()
    {
        // With the list already in, the screen shows its spinner until the first step: never a
        // message worked out before the store has answered.
        const QJsonObject learning = wordJson("w", {{"status", "learning"}, {"progress", 50}});
        // This word is what an early message could be made from: it has a future date and is not
        // due. The learning word beside it is what should be trained.
        const QJsonObject later = wordJson("l", {{"status", "learning"}, {"review_stage", 2}, {"next_review_at", "2030-12-14T12:00:00Z"}});
        fake->on("GET", "/words", Response::data(QJsonArray{learning, later}));
        // Loads the list before any session exists, so that the session starts with words already
        // in the store.
        words->load(true);
        QTRY_COMPARE(words->words().size(), 2);
        auto session = makeSession();
        QList<TrainingSession::Phase> shown;
        // Connected before the start, so that each change is recorded, the very first phase
        // included.
        connect(session.get(), &TrainingSession::changed, session.get(), [&] { shown.append(session->phase()); });
        startAndWaitForSteps(*session);
        QVERIFY2(!shown.contains(TrainingSession::Phase::Message), "a message showed before the first step");
        // Starts with the spinner even though words are at hand.
        QCOMPARE(shown.first(), TrainingSession::Phase::Loading);
    }

    void aFailedFirstLoadSaysSo()
    {
        fake->on("GET", "/words", Response::error(500, "down"));
        auto session = makeSession();
        session->start();
        // The reply can only arrive through the event loop, so right after the start the session
        // must still be loading.
        QCOMPARE(session->phase(), TrainingSession::Phase::Loading);
        QTRY_COMPARE(session->phase(), TrainingSession::Phase::Message);
        QCOMPARE(session->message(), "Couldn't load your words. Check your connection and try again.");
        // Words that arrive later start the session.
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w", {{"status", "learning"}, {"progress", 50}})}));
        // The reload goes through the store and not the session: nobody calls retry(), the session
        // has to notice the words itself.
        words->load(true);
        QTRY_COMPARE_WITH_TIMEOUT(session->phase(), TrainingSession::Phase::Step, 5000);
        QSignalSpy closing(session.get(), &TrainingSession::closeRequested);
        // Paused first, so that the check below shows that closing clears the pause.
        session->setPaused(true);
        session->close();
        QCOMPARE(closing.count(), 1);
        QVERIFY(!session->isPaused());
        // No step was advanced in this test, so the single stop comes from closing.
        QCOMPARE(speaker.stops, 1);
    }

    void caughtUpDateInTheInterfaceLanguage()
    {
        // Noon UTC is still 14 December in local time for offsets from -12 h to just under +12 h.
        const QDateTime date(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc());
        Localization::shared().setCurrentLang(AppLang::ru);
        QVERIFY(TrainingSession::allCaughtUpMessage(date).contains("14 декабря"));
        // The language belongs to an object shared by the whole program, so going back to English
        // also serves the later tests that compare English text.
        Localization::shared().setCurrentLang(AppLang::en);
        QVERIFY(TrainingSession::allCaughtUpMessage(date).contains("December 14"));
    }

    void summaryFigures_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("accuracy");
        QTest::addColumn<FoxMood>("mood");
        // Skipped answers count in the total: 3 of 5 is 60%.
        QTest::addRow("3/1/1") << 3 << 1 << 1 << 60 << FoxMood::Idle;
        // 1 of 8 is 12.5%, which is rounded up to 13.
        QTest::addRow("1 of 8") << 1 << 7 << 0 << 13 << FoxMood::Sad;
        QTest::addRow("2 of 3") << 2 << 1 << 0 << 67 << FoxMood::Idle;
        // With no answers there is nothing to divide by, so the accuracy is given as 100. The mood
        // stays idle all the same and does not follow from that figure.
        QTest::addRow("nothing") << 0 << 0 << 0 << 100 << FoxMood::Idle;
        // 70% already counts as happy, whereas the 67% above does not.
        QTest::addRow("7 of 10") << 7 << 3 << 0 << 70 << FoxMood::Happy;
        // 40% is still idle; the 30% in the next row is sad, although none of its answers was
        // wrong.
        QTest::addRow("4 of 10") << 4 << 6 << 0 << 40 << FoxMood::Idle;
        QTest::addRow("3 of 10") << 3 << 0 << 7 << 30 << FoxMood::Sad;
    }
    void summaryFigures()
    {
        QFETCH(int, correct);
        QFETCH(int, wrong);
        QFETCH(int, skipped);
        QFETCH(int, accuracy);
        QFETCH(FoxMood, mood);
        SessionStats s;
        s.correct = correct;
        s.wrong = wrong;
        s.skipped = skipped;
        QCOMPARE(training::ui::SessionCompleteView::accuracyPercent(s), accuracy);
        QCOMPARE(training::ui::SessionCompleteView::summaryMood(s), mood);
    }

    void summaryRows()
    {
        // Empty statistics still give one row, the gain, even when it is zero.
        QCOMPARE(training::ui::SessionCompleteView::resultRows({}).size(), 1);
        QCOMPARE(training::ui::SessionCompleteView::resultRows({}).first().value, "+0%");
        SessionStats s;
        s.mastered = 2;
        s.scheduled = 1;
        s.totalGain = 12;
        s.bestStreak = 4;
        QStringList values;
        // The rows come in a fixed order: mastered, scheduled, gain and best streak. Counters left
        // at zero, such as the reviewed words, get no row.
        for (const auto &row : training::ui::SessionCompleteView::resultRows(s))
            values << row.value;
        QCOMPARE(values, (QStringList{"2 🏆", "1 📅", "+12%", "4 🔥"}));
    }

    void topBarFraction()
    {
        QCOMPARE(training::ui::TrainingTopBar::fraction(0, 5), 0.0);
        QCOMPARE(training::ui::TrainingTopBar::fraction(4, 5), 0.8);
        // A session without steps gives an empty bar and not the result of dividing zero by zero.
        QCOMPARE(training::ui::TrainingTopBar::fraction(0, 0), 0.0);
    }
};


// Supplies main() for the test class. The generated file below has to be included because the
// class is declared in a source file and not in a header.
QTEST_MAIN(TstTrainingSession)
#include "tst_trainingsession.moc"
