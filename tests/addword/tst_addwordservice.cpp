/*
 * Runs the add-word service against a fake back end, with a real word store, a display that
 * records and a selection the test fills. A test first sets the fake's answers, then usually
 * attaches the store and hands over a text, and at the end compares the requests sent, the
 * messages shown and the words listed. handle() and addSelectedWord() give a task that run() waits
 * for; addWord() returns at once, so tests that use it wait for messages or requests instead.
 * Everything is built anew for each test and each data row.
 */
#include "AddWordFixture.h"
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "words/WordFixture.h"

#include "addword/AddWordService.h"
#include "core/net/APIClient.h"
#include "words/WordsStore.h"

#include "RoundTrip.h"

#include <QJsonArray>
#include <QTest>

using namespace vesk;
using namespace vesk::addword;
using namespace vesk::test;

// The add-word service against the fake back end: what it sends for each text, what it
// reports for each answer, what it merges into the word list, and the order of texts that
// arrive before the list.
class TstAddWordService : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<words::WordsStore> words;
    // The service is built on the display and the selection, so both have to exist before it and
    // outlive it.
    std::unique_ptr<RecordingDisplay> display;
    std::unique_ptr<HeldSelection> selection;
    std::unique_ptr<AddWordService> service;

    // Bodies in the order in which the requests arrived, which the test of waiting texts relies
    // on.
    QList<QJsonObject> quickBodies() const
    {
        QList<QJsonObject> bodies;
        for (const RecordedRequest &r : fake->requests("POST", "/words/quick"))
            bodies.append(r.json());
        return bodies;
    }

    // Builds the body of an answer that carries a word, for "exists" as well as "saved". Extra
    // keys are added last and would replace one of the same name: saved("exists", w, {{"from",
    // "ran"}}) gives status, word and from.
    static QJsonObject saved(const QString &status, const QJsonObject &word, const QJsonObject &extra = {})
    {
        QJsonObject o{{"status", status}, {"word", word}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return o;
    }

private Q_SLOTS:
    void init()
    {
        // Starts signed in with a token pair, so a test that wants a rejected session has to set
        // 401 answers itself.
        QVERIFY(startBackend({.tokens = TokenPair{"tok", "ref"}}));
        words = std::make_unique<words::WordsStore>(*client);
        display = std::make_unique<RecordingDisplay>();
        selection = std::make_unique<HeldSelection>();
        service = std::make_unique<AddWordService>(*client, *display, *selection);
    }
    void cleanup()
    {
        // The reverse of init(): the service goes before the display, selection and store it works
        // with, and the back end that provides the client goes last.
        service.reset();
        selection.reset();
        display.reset();
        words.reset();
        stopBackend();
    }

    // Some of the rows of the cleaning and acceptance tables again, this time to show that the
    // service applies both rules before it sends anything.
    void textsAreCleanedAndChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent"); // "" : nothing sent
        QTest::addRow("spaces and a comma") << "  Hello,  " << "Hello";
        QTest::addRow("line break") << "take\noff" << "take off";
        QTest::addRow("quotes and brackets") << "“(hello),”" << "hello";
        QTest::addRow("one letter") << "a" << "";
        QTest::addRow("punctuation only") << "!!!" << "";
        QTest::addRow("emoji only") << "🙂" << "";
        QTest::addRow("six words") << "one two three four five six" << "";
        QTest::addRow("empty text") << "" << "";
    }
    void textsAreCleanedAndChecked()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        // The answer names "hello" for each row, so a row like "take off" can tell the text that
        // was sent from the word that came back.
        fake->on("POST", "/words/quick", Response::data(saved("saved", wordJson("w1", {{"word", "hello"}}))));
        service->attach(words.get());
        QVERIFY(run(service->handle(text)).ok());
        // A refused text gives a single warning: no request goes out and no "Adding" message comes
        // before it.
        if (sent.isEmpty()) {
            QCOMPARE(fake->count("POST", "/words/quick"), 0);
            QCOMPARE(display->shown, (QList<Status>{{StatusKind::Warning, "Select a single word or a short phrase"}}));
            return;
        }
        // Compares whole bodies, so a second request or an additional field would fail too.
        QCOMPARE(quickBodies(), (QList<QJsonObject>{QJsonObject{{"word", sent}}}));
        QCOMPARE(display->shown.size(), 2);
        QCOMPARE(display->shown.at(0), (Status{StatusKind::Working, "Adding “" + sent + "”…"}));
        // The done message quotes the word as the back end saved it.
        QCOMPARE(display->shown.at(1), (Status{StatusKind::Done, "Added “hello”"}));
    }

    // Each row sets two answers, one for the quick add and one for the token refresh that may
    // follow it.
    void answersAreReported_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<Response>("refresh");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        // For rows whose answer gives no reason to refresh. If a refresh were made all the same,
        // it would fail.
        const Response noRefresh = Response::error(500, "unused");
        QJsonArray five;
        for (const char *w : {"a", "b", "c", "d", "e"})
            five.append(QJsonObject{{"word", w}, {"translation", "t"}});
        QTest::addRow("not English with suggestions")
            << Response::data(QJsonObject{{"status", "not_english"}, {"suggestions", five}}) << noRefresh
            << int(StatusKind::Warning) << "Not English. Did you mean: a, b, c?";
        QTest::addRow("not English without suggestions")
            << Response::data(QJsonObject{{"status", "not_english"}}) << noRefresh << int(StatusKind::Warning)
            << "“xyz” isn't an English word";
        // Both the add and the refresh get 401, so there is no session left to repeat the request
        // with, and the message asks for a sign-in.
        QTest::addRow("rejected session") << Response::error(401, "expired") << Response::error(401, "no")
                                          << int(StatusKind::Warning) << "Sign in to VESK first";
        // The server's own text is shown word for word.
        QTest::addRow("server message") << Response::error(422, "Boom") << noRefresh << int(StatusKind::Warning)
                                        << "Boom";
        QTest::addRow("saved without a word") << Response::data(QJsonObject{{"status", "saved"}}) << noRefresh
                                              << int(StatusKind::Warning) << "Couldn't add “xyz”. Try again.";
    }
    void answersAreReported()
    {
        QFETCH(Response, answer);
        QFETCH(Response, refresh);
        QFETCH(int, kind);
        QFETCH(QString, text);
        fake->on("POST", "/words/quick", answer);
        fake->on("POST", "/auth/refresh-token", refresh);
        service->attach(words.get());
        // The task ends well even when the back end answers with an error: failures go to the
        // display, not to the caller.
        QVERIFY(run(service->handle("xyz")).ok());
        // The "Adding" message and the outcome, nothing in between, not even for the row with a
        // refused refresh.
        QCOMPARE(display->shown.size(), 2);
        QCOMPARE(display->shown.last(), (Status{StatusKind(kind), text}));
        // None of these answers carries a word, so nothing may be merged, not even for the status
        // "saved".
        QVERIFY(words->words().isEmpty());
    }

    // Texts handed over together (two --add-word): each outcome shows in its turn, for the time
    // a finished message stays, and a failure names its text.
    void outcomesOfTextsHandedOverTogetherTakeTurns_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("kind");
        // Name order, because the two requests may be answered in either order; the test sorts
        // what it saw before comparing.
        QTest::addColumn<QStringList>("outcomes"); // in name order
        QTest::addRow("added") << "added" << int(StatusKind::Done) << QStringList{"Added “thunder”", "Added “volcano”"};
        QTest::addRow("server message") << "server message" << int(StatusKind::Warning)
                                        << QStringList{"“thunder”: Boom", "“volcano”: Boom"};
        QTest::addRow("rejected session") << "rejected session" << int(StatusKind::Warning)
                                          << QStringList{"“thunder”: Sign in to VESK first", "“volcano”: Sign in to VESK first"};
    }
    void outcomesOfTextsHandedOverTogetherTakeTurns()
    {
        QFETCH(QString, answer);
        QFETCH(int, kind);
        QFETCH(QStringList, outcomes);
        // Time stands still unless the test advances it, so how long a message stays can be
        // checked to the millisecond without waiting. It is put in place before the first text is
        // handed over.
        VirtualClock clock;
        ScopedClock scoped(clock);
        if (answer == "added") {
            // Answers from the request itself, so each text gets its own word and id, such as
            // "w-thunder" and "w-volcano".
            fake->handle("POST", "/words/quick", [](const RecordedRequest &r) {
                return Response::data(saved("saved", wordJson("w-" + r.json().value("word").toString(),
                                                               {{"word", r.json().value("word")}})));
            });
        } else {
            fake->on("POST", "/words/quick", answer == "server message" ? Response::error(422, "Boom") : Response::error(401, "expired"));
            fake->on("POST", "/auth/refresh-token", Response::error(401, "no"));
        }
        service->attach(words.get());
        service->addWord("thunder");
        service->addWord("volcano");
        // Two "Adding" messages and the first outcome. The "Adding" messages don't take turns;
        // only outcomes wait for each other.
        QTRY_COMPARE(display->shown.size(), 3);
        QCOMPARE(display->shown.mid(0, 2), (QList<Status>{{StatusKind::Working, "Adding “thunder”…"},
                                                          {StatusKind::Working, "Adding “volcano”…"}}));
        // One more trip to the back end gives the second answer time to arrive. Without it, a
        // count of 3 could just mean that the answer was still on its way.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(display->shown.size(), 3); // the second waits for the first's time on screen
        // One millisecond short of the full time must change nothing; the next one brings the
        // second outcome.
        clock.advance(StatusDisplay::kShownFor - Millis(1));
        // Lets anything that is already due run, so that the unchanged count proves something.
        QCoreApplication::processEvents();
        QCOMPARE(display->shown.size(), 3);
        clock.advance(Millis(1));
        QTRY_COMPARE(display->shown.size(), 4);
        QStringList texts;
        // Skips the two "Adding" messages.
        for (const Status &s : display->shown.mid(2)) {
            QCOMPARE(int(s.kind), kind);
            texts << s.text;
        }
        texts.sort();
        QCOMPARE(texts, outcomes);
        // Nothing more waits: a later text shows at once, alone.
        fake->on("POST", "/words/quick", Response::error(422, "Boom"));
        // With no other text under way the message is just "Boom", without the text's name in
        // front as in the rows above.
        QVERIFY(run(service->handle("breeze")).ok());
        QCOMPARE(display->shown.last(), (Status{StatusKind::Warning, "Boom"}));
    }

    // The answer's word has an id the list already holds, so the copy from the answer takes its
    // place: still two words, w7 still second, now with progress 40. An insert would give three
    // words, and moving it to the front would change the order.
    void anExistingBaseFormReplacesTheStoredCopy()
    {
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w0"), wordJson("w7", {{"word", "run"}})}));
        service->attach(words.get());
        QVERIFY(run(words->load()).ok());
        // Differs from the listed w7 only in its progress, which shows whose copy is kept.
        const QJsonObject fresh = wordJson("w7", {{"word", "run"}, {"progress", 40}});
        fake->on("POST", "/words/quick", Response::data(saved("exists", fresh, {{"from", "ran"}})));
        QVERIFY(run(service->handle("ran")).ok());
        QCOMPARE(display->shown.last(), (Status{StatusKind::Done, "“run” (base form of “ran”) is already in your words"}));
        QCOMPARE(words->words().size(), 2);
        QCOMPARE(words->words().at(1).id, "w7"); // in place
        QCOMPARE(words->words().at(1).progress, 40);
    }

    // The counterpart of the test above: w9 isn't in the list yet, so it is put in front of w0.
    void aNewWordGoesFirst()
    {
        fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w0")}));
        service->attach(words.get());
        QVERIFY(run(words->load()).ok());
        fake->on("POST", "/words/quick", Response::data(saved("saved", wordJson("w9", {{"word", "mouse"}}), {{"from", "mice"}})));
        QVERIFY(run(service->handle("mice")).ok());
        QCOMPARE(display->shown.last(), (Status{StatusKind::Done, "Added “mouse” (base form of “mice”)"}));
        QCOMPARE(words->words().first().id, "w9");
    }

    // A quick add whose answer is lost on the way back looks at the list again: the word there,
    // new since the list was loaded, was added; without it the loss is said.
    void aLostAnswerIsLookedUpAgain_data()
    {
        // The two rows differ only in what the second reading of the list returns.
        QTest::addColumn<bool>("made");
        QTest::addRow("the word was saved") << true;
        QTest::addRow("nothing was saved") << false;
    }
    void aLostAnswerIsLookedUpAgain()
    {
        QFETCH(bool, made);
        // A word of the same text listed before is not the one this add made.
        const QJsonObject listed = wordJson("w0", {{"word", "breeze"}});
        fake->on("GET", "/words", Response::data(QJsonArray{listed}));
        service->attach(words.get());
        QVERIFY(run(words->load()).ok());
        // The back end receives the request, but the connection closes before its answer gets
        // through, so the service can't know whether the word was saved.
        fake->on("POST", "/words/quick", Response::data(saved("saved", wordJson("w9"))).hangingUp());
        // Set only after the first load, which needed the other answer. In the "made" case w9
        // stands next to the older w0 with the same text, so the text alone can't decide; the word
        // also has to be new.
        fake->on("GET", "/words", Response::data(made ? QJsonArray{wordJson("w9", {{"word", "breeze"}}), listed} : QJsonArray{listed}));
        // Handed over with a capital letter while the list has "breeze", so the search for the
        // word must not depend on case.
        QVERIFY(run(service->handle("Breeze")).ok());
        // The add isn't sent a second time, since the first one may have worked. The two list
        // requests are the load above and the look afterwards.
        QCOMPARE(fake->count("POST", "/words/quick"), 1);
        QCOMPARE(fake->count("GET", "/words"), 2);
        if (made) {
            QCOMPARE(display->shown.last(), (Status{StatusKind::Done, "Added “breeze”"}));
            QCOMPARE(words->words().first().id, "w9");
        } else {
            // The only "breeze" is w0, which was known before the add, so it doesn't count as
            // success and the lost connection is reported.
            QCOMPARE(display->shown.last(), (Status{StatusKind::Warning, "The network connection was lost."}));
            QCOMPARE(words->words().size(), 1);
        }
    }

    // An answer that belongs to the session before the reset must not bring a word into the
    // emptied list.
    void anAnswerAfterASignOutLeavesTheListAlone()
    {
        // The delay keeps the answer back long enough for the reset to happen while the request is
        // still open.
        fake->on("POST", "/words/quick", Response::data(saved("saved", wordJson("w9"))).withDelay(200ms));
        service->attach(words.get());
        // Started but not yet waited for; run() takes the task over only after the reset.
        auto task = service->handle("hello");
        words->reset();
        QVERIFY(run(std::move(task)).ok());
        QVERIFY(words->words().isEmpty());
    }

    // Until a store is attached, addWord() only queues. Attaching sends the waiting texts in the
    // order they came, and a text given twice is sent twice.
    void textsBeforeTheListWaitInOrder()
    {
        fake->on("POST", "/words/quick", Response::data(saved("saved", wordJson("w1"))));
        for (const char *t : {"first", "second", "first"})
            service->addWord(t);
        // Gives a request sent too early time to arrive, so that the zero below means that none
        // was made.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->requests().size(), 0);
        QVERIFY(display->shown.isEmpty());
        QCOMPARE(service->waiting(), (QStringList{"first", "second", "first"}));

        service->attach(words.get());
        // The queue is empty as soon as attach() returns, before the requests are answered.
        QVERIFY(service->waiting().isEmpty());
        QVERIFY(fake->waitForRequests(3));
        QList<QJsonObject> bodies = quickBodies();
        QCOMPARE(bodies, (QList<QJsonObject>{{{"word", "first"}}, {{"word", "second"}}, {{"word", "first"}}}));
        // After the attach, a text goes at once.
        service->addWord("third");
        // Four in all: the three that waited and this one.
        QVERIFY(fake->waitForRequests(4));
        QCOMPARE(quickBodies().last(), (QJsonObject{{"word", "third"}}));
    }

    // No store is attached here. Unlike addWord(), addSelectedWord() doesn't queue: the text goes
    // out at once and its outcome is shown.
    void theSelectionIsAddedBeforeTheListToo()
    {
        fake->on("POST", "/words/quick", Response::data(saved("saved", wordJson("w1", {{"word", "serendipity"}}))));
        selection->text = "serendipity";
        QVERIFY(run(service->addSelectedWord()).ok());
        QCOMPARE(quickBodies(), (QList<QJsonObject>{QJsonObject{{"word", "serendipity"}}}));
        QCOMPARE(display->shown.last(), (Status{StatusKind::Done, "Added “serendipity”"}));
    }

    // The kind of source picks the hint: selecting a word for the X11 selection, copying it for
    // the clipboard.
    void nothingSelected_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("text"); // "<none>" : no text at all
        QTest::addColumn<QString>("message");
        const int x11 = int(platform::SelectionSource::Kind::X11Primary);
        const int clipboard = int(platform::SelectionSource::Kind::Clipboard);
        QTest::addRow("X11, none") << x11 << "<none>" << "Select a word first";
        QTest::addRow("X11, empty") << x11 << "" << "Select a word first";
        QTest::addRow("clipboard only, none") << clipboard << "<none>" << "Copy the word (Ctrl+C) and try again";
        // Two spaces count as a text, so they go on to cleaning, end up empty and get the message
        // for a refused text instead of the hint.
        QTest::addRow("a blank text is a text") << x11 << "  " << "Select a single word or a short phrase";
    }
    void nothingSelected()
    {
        QFETCH(int, source);
        QFETCH(QString, text);
        QFETCH(QString, message);
        selection->sourceKind = platform::SelectionSource::Kind(source);
        if (text != "<none>")
            selection->text = text;
        QVERIFY(run(service->addSelectedWord()).ok());
        QCOMPARE(display->shown, (QList<Status>{{StatusKind::Warning, message}}));
        QCOMPARE(fake->requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstAddWordService)
#include "tst_addwordservice.moc"
