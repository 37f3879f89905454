/*
 * Runs a word chat session, and the action that adds a picked word, against a fake backend. A test
 * queues answers for each route, starts the call, and then compares the session's state, the
 * requests the backend saw and the toasts. run is used where a call should be finished before the
 * checks, start where the test needs to look at the session while the call is still under way. The
 * environment is started before each test and stopped after it, so queued answers and toasts
 * belong to one test.
 */
#include "WordCardFixture.h"
#include "words/WordFixture.h"

#include "wordcard/AddToWords.h"
#include "wordcard/WordChatSession.h"
#include "words/WordsStore.h"
#include "core/i18n/Localization.h"
#include "core/text/Text.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::wordcard;

namespace {

// The slash in the id is there on purpose: it must be sent as "c%2F1", or the path to the messages
// would gain an extra segment.
QJsonObject chatJson()
{
    return {{"id", "c/1"}, {"word", "run"}, {"native_language_code", "ru"},
            {"extras", QJsonObject{{"translations", QJsonArray{"бежать"}}}}};
}


} // namespace

class TstWordChatSession : public QObject
{
    Q_OBJECT

    WordCardFixture env;

    // The session gets the environment's toaster and a plain pointer to its client, so it must be
    // used between init and cleanup.
    std::unique_ptr<WordChatSession> session(const QString &term = "run")
    {
        return std::make_unique<WordChatSession>(term, env.toaster(), env.client.get());
    }

    // A session whose chat is open with one earlier reply.
    std::unique_ptr<WordChatSession> openSession()
    {
        env.fake->enqueue("POST", "/word-chats", Response::data(chatJson()));
        env.fake->enqueue("GET", "/word-chats/:id/messages", Response::data(QJsonArray{chatMessage("m1", "assistant", "Hi!")}));
        auto s = session();
        // QVERIFY returns without a value when it fails, which does not compile in a function that
        // returns a pointer; the small lambda gives it a void function to return from.
        [&] { QVERIFY(run(s->open()).ok()); }();
        // Forgets the two opening requests, so a test that calls this counts its own requests from
        // zero.
        env.fake->clearRequests();
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Localization::shared().setCurrentLang(AppLang::en);
    }
    void init()
    {
        env.start();
    }
    void cleanup()
    {
        env.stop();
    }

    void opensSlowlyWithTicker()
    {
        // The test moves time by hand, for the ticker and the backend's delays alike, so 25
        // seconds pass at once and each boundary can be hit to the millisecond.
        VirtualClock clock;
        ScopedClock scoped(clock);
        BackendClock delays(*env.fake, clock);
        // The chat comes at 25 s, after the ticker has shown every step and the long-wait line.
        env.fake->enqueue("POST", "/word-chats", Response::data(chatJson()).withDelay(25s));
        env.fake->enqueue("GET", "/word-chats/:id/messages", Response::data(QJsonArray{chatMessage("m1", "user", "q"), chatMessage("m2", "assistant", "a")}));
        auto s = session(" Run ");
        // The session counts as loading as soon as it is made, before open is called, so a view
        // has a step to show from the start.
        QVERIFY(s->isLoading() && !s->hasFailed());
        QCOMPARE(s->loadingStepKey(), "wordDialog.generatingCard");
        auto outcome = start(s->open());
        // The request must have arrived before the clock moves; otherwise its 25 s would be
        // counted from a later moment and the last advance would not bring the answer.
        QTRY_COMPARE(env.fake->count("POST", "/word-chats"), 1);

        // Steps at 2.2 s apart; the fifth text stays; the long-wait line from the 11th tick (24.2 s).
        const QStringList expected{"wordDialog.generatingCard", "wordDialog.fetchingExamples",
                                   "wordDialog.buildingPronunciation", "wordDialog.lookingUpSynonyms",
                                   "wordDialog.almostReady", "wordDialog.almostReady"};
        QCOMPARE(s->loadingStepKey(), expected[0]);
        for (int i = 1; i < expected.size(); ++i) {
            // Each step is checked on both sides of its boundary: after 2199 ms the old one still
            // holds, and 1 ms later the next begins. The loop ends at 5 × 2.2 s = 11 s.
            clock.advance(2199ms);
            QCOMPARE(s->loadingStep(), i - 1);
            clock.advance(1ms);
            QCOMPARE(s->loadingStep(), i);
            QCOMPARE(s->loadingStepKey(), expected[i]);
        }
        clock.advance(Millis(2200 * 6 - 1)); // 24.2 s less 1 ms
        // The step goes on counting after the texts have run out. The tenth tick came at 22 s and
        // the eleventh is due at 24.2 s, so 10 is right just before it.
        QCOMPARE(s->loadingStep(), 10);
        QVERIFY(!s->showsTakingLong());
        clock.advance(1ms);
        QVERIFY(s->showsTakingLong());
        // The long-wait line is only a notice: the request goes on, and the chat still opens 800
        // ms later.
        QVERIFY(!outcome->finished);
        clock.advance(800ms); // 25 s: the chat comes

        QTRY_VERIFY(outcome->finished);
        QVERIFY(!s->isLoading() && !s->hasFailed());
        QCOMPARE(s->chat()->id, "c/1");
        QCOMPARE(s->messages().size(), 2);
        const auto open = env.fake->requests("POST", "/word-chats");
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].json(), (QJsonObject{{"word", " Run "}})); // the term unchanged
        // The second request shows the id from the answer encoded in the path, so its slash does
        // not split the address.
        QCOMPARE(env.fake->requests()[1].target, "/api/word-chats/c%2F1/messages");
        // The ticker has stopped.
        QCOMPARE(clock.sleepers(), 0);
    }

    void openingFailures()
    {
        // When the chat itself cannot be opened, the session marks itself as failed and raises no
        // toast.
        env.fake->enqueue("POST", "/word-chats", Response::error(500, "boom"));
        auto s = session();
        QVERIFY(run(s->open()).ok());
        QVERIFY(s->hasFailed() && !s->isLoading() && !s->chat());
        QCOMPARE(env.fake->count("GET", "/word-chats/c1/messages"), 0);
        QVERIFY(env.toasts.isEmpty());

        // The messages failing: an open chat without messages.
        env.fake->enqueue("POST", "/word-chats", Response::data(chatJson()));
        // The second entry has nothing but an id and cannot be read as a message. One bad entry
        // empties the whole list, including the good "m1", but the chat stays open.
        env.fake->enqueue("GET", "/word-chats/:id/messages", Response::data(QJsonArray{chatMessage("m1", "user", "q"), QJsonObject{{"id", "2"}}}));
        auto t = session();
        QVERIFY(run(t->open()).ok());
        QVERIFY(t->chat() && t->messages().isEmpty() && !t->hasFailed());
    }

    void sending()
    {
        auto s = openSession();
        // canSend looks past spaces but not past line breaks, so "\n\n" is allowed here; send
        // trims both and then finds nothing to send.
        QVERIFY(!s->canSend("   ") && s->canSend("\n\n") && s->canSend("why?"));

        // Empty after trimming line breaks: nothing is sent.
        QVERIFY(run(s->send("\n\n")).ok());
        QCOMPARE(env.fake->requests().size(), 0);

        // The delay keeps the first send unfinished long enough for the checks on the pending
        // question and the second send.
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::data(chatMessage("m3", "assistant", "Because.")).withDelay(Millis(200)));
        auto first = start(s->send("  why? \n"));
        // The question shows at once, and a second send meanwhile goes nowhere.
        QCOMPARE(s->messages().size(), 2);
        QCOMPARE(s->messages().last().role, "user");
        QCOMPARE(s->messages().last().content, "why?");
        QVERIFY(s->messages().last().id.startsWith("local-"));
        QVERIFY(s->isSending() && !s->canSend("more"));
        // The second call still ends normally; the single request counted below shows that it was
        // ignored.
        QVERIFY(run(s->send("another")).ok());
        QTRY_VERIFY(first->finished);
        QCOMPARE(first->value, std::optional<bool>(true));
        QCOMPARE(env.fake->requests().size(), 1);
        QCOMPARE(env.fake->requests()[0].json(), (QJsonObject{{"message", "why?"}}));
        // One earlier reply, the question and the new answer make three: the question shown at
        // once is not added again when the reply comes.
        QCOMPARE(s->messages().size(), 3);
        QCOMPARE(s->messages().last().content, "Because.");
        QVERIFY(!s->isSending());

        // A failure removes only this question and reports the server's text.
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::error(429, "Tutor is busy"));
        QCOMPARE(run(s->send("again")).value, std::optional<bool>(false)); // the caller keeps the question
        QCOMPARE(s->messages().size(), 3);
        QCOMPARE(s->messages().last().content, "Because.");
        // The flag is true for an error toast; the toasts for an added word further down carry
        // false. For this 429 the server's own text is shown.
        QCOMPARE(env.toasts, (QList<QPair<QString, bool>>{{"Tutor is busy", true}}));
        QVERIFY(!s->isSending());

        // Without a chat nothing is sent.
        auto closed = session();
        QVERIFY(run(closed->send("hi")).ok());
        QVERIFY(closed->messages().isEmpty());
    }

    // A send that fails says what the learner can act on, never the server's own word for its
    // failure or the reader's words for an answer it could not read.
    void aFailedSendSaysItInTheLearnersWords_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("toast");
        const QString unreadable = "The server’s answer couldn’t be read.";
        QTest::addRow("an HTML page") << Response::text(200, "<html><body>Sign in to the Wi-Fi</body></html>", "text/html")
                                      << unreadable;
        // A 302 turns the POST into a GET, which lists the chat's messages.
        QTest::addRow("redirected to a GET") << Response::redirect(302, "/api/word-chats/c%2F1/messages") << unreadable;
        // The server's word "Internal" must not reach the learner; a 500 gives a general text with
        // the status code instead.
        QTest::addRow("the server's own failure") << Response::error(500, "Internal") << "Server error (500)";
    }
    void aFailedSendSaysItInTheLearnersWords()
    {
        QFETCH(Response, answer);
        QFETCH(QString, toast);
        auto s = openSession();
        // A standing answer for the redirected case: the GET succeeds but returns a list where the
        // sender expects a single message. The other rows never ask for it.
        env.fake->on("GET", "/word-chats/:id/messages", Response::data(QJsonArray{chatMessage("m1", "assistant", "Hi!")}));
        env.fake->enqueue("POST", "/word-chats/:id/messages", answer);
        QCOMPARE(run(s->send("why?")).value, std::optional<bool>(false));
        QCOMPARE(env.toasts, (QList<QPair<QString, bool>>{{toast, true}}));
        // Only the earlier reply is left, so the question shown at once was taken back after the
        // failure.
        QCOMPARE(s->messages().size(), 1);
    }

    // A reply long enough to freeze its view ends at the bound, with a note that it was cut.
    void aLongReplyIsCut()
    {
        auto s = openSession();
        // Five characters repeated 200,000 times make a million, all ending in the same word and
        // space, so a cut inside a word is easy to see.
        const QString megabyte = QString("word ").repeated(200'000);
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::data(chatMessage("m3", "assistant", megabyte)));
        QVERIFY(run(s->send("why?")).ok());
        const QString shown = s->messages().last().content;
        const QString note = "\n\n" + localized("books.answerCut");
        QVERIFY(shown.endsWith(note));
        // The bound applies to the reply alone; the note comes on top of it. The two checks below
        // then show that the text is an unchanged beginning of the reply and ends between words.
        QVERIFY(shown.size() - note.size() <= text::kMaxAnswerUnits);
        QVERIFY(megabyte.startsWith(shown.chopped(note.size())));
        QVERIFY(shown.chopped(note.size()).endsWith("word "));
    }

    // The "local-" prefix marks an id made on this side. The rest is in UUID form with capital hex
    // digits, and a lower-case one would fail the match.
    void localIds()
    {
        const QString id = WordChatSession::newLocalId();
        QVERIFY(QRegularExpression("^local-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(id).hasMatch());
    }

    void sessionGoneDuringSend()
    {
        auto s = openSession();
        env.fake->enqueue("POST", "/word-chats/:id/messages", Response::data(chatMessage("m3", "assistant", "x")).withDelay(Millis(100)));
        auto sending = start(s->send("hi"));
        // The session is destroyed while its reply is still 100 ms away. The send must still come
        // to an end without an error, so it may not depend on the session being there.
        s.reset();
        QTRY_VERIFY(sending->finished);
        QVERIFY(sending->ok());
    }

    // ---- adding a picked word ----

    void addingAPickedWord()
    {
        // Adding takes four requests in a fixed order: translate, save, load the list again, and
        // ask for a card. Each body is checked because later steps use the word from the
        // translation, "run", and not the picked "running".
        words::WordsStore &store = *env.store;
        env.fake->enqueue("POST", "/vocabulary/translate", Response::data(QJsonObject{{"word", "run"}, {"translation", "бежать"}, {"detected_lang", "en"}}));
        env.fake->enqueue("POST", "/words", Response::data(QJsonObject{{"id", "w9"}}));
        env.fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w9", {{"word", "run"}})}));
        env.fake->enqueue("POST", "/word-cards", Response::data(QJsonValue::Null));
        QVERIFY(run(addToWords("running", &store, env.toaster(), *env.client)).ok());
        // The card request is waited for, so the checks do not assume it was sent before
        // addToWords finished.
        QVERIFY(env.fake->waitForRequests(4));
        const auto r = env.fake->requests();
        QCOMPARE(r[0].path, "/vocabulary/translate");
        QCOMPARE(r[0].json(), (QJsonObject{{"word", "running"}}));
        QCOMPARE(r[1].path, "/words");
        QCOMPARE(r[1].method, "POST");
        QCOMPARE(r[1].json(), (QJsonObject{{"word", "run"}, {"translation", "бежать"}, {"status", "new"}, {"progress", 0}}));
        QCOMPARE(r[2].method, "GET");
        QCOMPARE(r[2].path, "/words");
        QCOMPARE(r[3].path, "/word-cards");
        QCOMPARE(r[3].json(), (QJsonObject{{"word", "run"}}));
        QCOMPARE(store.words().size(), 1);
        QCOMPARE(env.toasts, (QList<QPair<QString, bool>>{{"Word added \"run\"", false}}));
    }

    void addingStopsAtTheFirstFailure()
    {
        words::WordsStore &store = *env.store;
        env.fake->enqueue("POST", "/vocabulary/translate", Response::error(422, "no"));
        QVERIFY(run(addToWords("x", &store, env.toaster(), *env.client)).ok());
        QCOMPARE(env.fake->requests().size(), 1);
        QCOMPARE(env.toasts, (QList<QPair<QString, bool>>{{"no", true}}));

        // The second half starts afresh, so its counts and toasts do not include those of the
        // failed translation.
        env.fake->clearRequests();
        env.toasts.clear();
        env.fake->enqueue("POST", "/vocabulary/translate", Response::data(QJsonObject{{"word", "x"}, {"translation", "y"}}));
        // An empty answer does not tell whether the word was made, so the list is consulted. It
        // holds "x" with the translation "other" and not "y", which is not a match, and the
        // attempt counts as failed.
        env.fake->enqueue("POST", "/words", Response::empty(204));
        env.fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "x"}, {"translation", "other"}})}));
        QVERIFY(run(addToWords("x", &store, env.toaster(), *env.client)).ok());
        QCOMPARE(env.fake->requests().size(), 3); // the list looked at (no such word), no reload, no card
        QCOMPARE(env.toasts, (QList<QPair<QString, bool>>{{"The server’s answer couldn’t be read.", true}}));
    }

    // A word whose answer was cut once the request had gone out, and which the server made, is
    // added once: the list is looked at before any failure invites a second try.
    void aWordMadeDespiteACutAnswerIsAdded()
    {
        words::WordsStore &store = *env.store;
        env.fake->enqueue("POST", "/vocabulary/translate", Response::data(QJsonObject{{"word", "x"}, {"translation", "y"}}));
        Response cut = Response::data(QJsonObject{{"id", "w9"}});
        // The answer breaks off early, so the client cannot read the new id although the server
        // has the word.
        cut.dropAfter = 5;
        env.fake->enqueue("POST", "/words", cut);
        // The list answers as often as it is asked, since the check for the word and a reload may
        // both need it. Here word and translation both match, unlike in the test above.
        env.fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w9", {{"word", "x"}, {"translation", "y"}})}));
        env.fake->enqueue("POST", "/word-cards", Response::data(QJsonValue::Null));
        QVERIFY(run(addToWords("x", &store, env.toaster(), *env.client)).ok());
        QCOMPARE(env.toasts, (QList<QPair<QString, bool>>{{"Word added \"x\"", false}}));
        // A second POST would make the word twice, so the word must be found in the list and not
        // sent again.
        QCOMPARE(env.fake->count("POST", "/words"), 1);
        QCOMPARE(store.words().size(), 1);
    }
};

// No widgets are used here, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TstWordChatSession)
#include "tst_wordchatsession.moc"
