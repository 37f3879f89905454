/*
 * Runs the add-word flow's search page against a fake HTTP backend, with typing pauses driven by a
 * virtual clock. Text set in the field starts a pause, then a vocabulary search whose reply fills
 * the page's state, and the answer area is drawn from that state. Adding a word posts it to
 * /words/quick, and a saved word ends up in the words store and as a new page on the flow. Replies
 * to what the page requests on opening, the random words and the books, must be set on the fake
 * before the flow is made.
 */
#include "support/TestServices.h"
#include "BackendFixture.h"

#include "addword/ui/AddWordFlow.h"
#include "addword/ui/AddWordSearchView.h"
#include "books/BooksStore.h"
#include "core/net/APIClient.h"
#include "core/time/Clock.h"
#include "ui/Buttons.h"
#include "ui/Sheets.h"
#include "words/WordFixture.h"
#include "words/WordsStore.h"

#include "RoundTrip.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::addword;
using namespace vesk::addword::ui;
using namespace vesk::test;

namespace {

QJsonObject hit(const QString &word, const QString &translation = QStringLiteral("перевод"))
{
    return {{"word", word}, {"translation", translation}};
}

QJsonArray hits(const QStringList &words)
{
    QJsonArray a;
    for (const QString &w : words)
        a.append(hit(w));
    return a;
}

words::VocabHit vocab(const QString &word, const QString &translation = QStringLiteral("t"))
{
    return {word, translation};
}

// The parameter type is fixed to QJsonObject so that callers can write a reply as nested braces.
Response quickAnswer(const QJsonObject &data)
{
    return Response::data(data);
}

} // namespace

// The fixture base supplies the fake and the client. The members below depend on those above them:
// the stores use the client, and the flow gets plain pointers to the client and both stores.
// Clock, stores and flow are made anew for each test, so no words, queries or timers carry over.
class TestAddWordSheet : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<ScopedClock> scoped;
    std::unique_ptr<words::WordsStore> words;
    std::unique_ptr<books::BooksStore> books;
    std::unique_ptr<AddWordFlow> flow;

    // Builds the flow in a window of its own, outside a sheet. It must be shown, because
    // isVisible() on a child is false while an ancestor is not shown. The new flow is constructed
    // before the assignment destroys an old one, so a test that wants a second flow by itself
    // resets the first.
    AddWordFlow &makeFlow(const QString &initialQuery = {})
    {
        flow = std::make_unique<AddWordFlow>(
            AddWordServices{client.get(), words.get(), books.get(), nullptr, nullptr, nullptr, &testDefaults()}, initialQuery);
        flow->resize(600, 680);
        flow->show();
        return *flow;
    }
    AddWordSearchView &search() { return *flow->searchView(); }
    // setText replaces the whole text and emits textChanged but not textEdited, so the page has to
    // react to the former. No time passes here: the search stays pending until a test advances the
    // clock.
    void type(const QString &text)
    {
        search().field()->setText(text);
    }
    // Lets the typing pause pass and the search that follows end.
    void settleSearch()
    {
        clock->advance(Millis(AddWordSearchView::kSearchDelayMs));
        // The clock fires the pause at once, but the reply comes through the event loop, which
        // this wait keeps running. On failure the macro returns from this helper only, and the
        // calling test goes on.
        QTRY_VERIFY(!search().state().liveLoading);
    }
    QList<RecordedRequest> searches() const { return fake->requests("GET", "/vocabulary/search"); }

private Q_SLOTS:
    void init()
    {
        // The clock has to be in force before the stores and the flow exist, so that timers they
        // start follow virtual time.
        clock = std::make_unique<VirtualClock>();
        scoped = std::make_unique<ScopedClock>(*clock);
        QVERIFY(startBackend());
        words = std::make_unique<words::WordsStore>(*client);
        books = std::make_unique<books::BooksStore>(*client);
        // These are standing replies, so a test that doesn't care about them sees an empty page. A
        // test replaces one by calling on() again for the same method and path; enqueue() puts a
        // reply ahead of the standing one.
        fake->on("GET", "/vocabulary/random", Response::data(QJsonArray()));
        fake->on("GET", "/vocabulary/search", Response::data(QJsonArray()));
        fake->on("GET", "/books", Response::data(QJsonArray()));
    }
    void cleanup()
    {
        // Teardown goes against the order of use: the flow points to the stores, the stores hold
        // the client that stopBackend() takes away, and the scoped clock refers to the clock.
        flow.reset();
        books.reset();
        words.reset();
        stopBackend();
        scoped.reset();
        clock.reset();
    }

    void answerAreaRules_data()
    {
        QTest::addColumn<QList<words::VocabHit>>("results");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("query");
        // The expected answer travels as an int, so the enum needs no metatype or printing support
        // in the test table.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("others");
        using A = AddWordSearchState::Answer;
        const QList<words::VocabHit> seven{vocab("serendipity"), vocab("serene"), vocab("serenity"), vocab("serenade"),
                                    vocab("sergeant"), vocab("serial"), vocab("series")};
        // Five results, one of which equals the query apart from case, give a match and 5 - 1 = 4
        // others.
        QTest::addRow("exact match ignoring case") << seven.mid(0, 5) << false << "SERENDIPITY" << int(A::Match) << 4;
        QTest::addRow("no exact match: suggestions") << seven.mid(0, 5) << false << "sere" << int(A::Suggestions) << 5;
        // Unlike the row above, the same query and results now give no answer, because they belong
        // to an earlier search. The count of others stays 5: it doesn't depend on loading.
        QTest::addRow("loading over older results") << seven.mid(0, 5) << true << "sere" << int(A::Nothing) << 5;
        // The lookup notice needs both a running search and an empty result list; with older
        // results present the answer is Nothing instead.
        QTest::addRow("loading without results") << QList<words::VocabHit>{} << true << "sere" << int(A::LookingUp) << 0;
        // The query trims to "a", a single grapheme, which is too short to answer even though
        // results are at hand.
        QTest::addRow("one grapheme") << seven.mid(0, 5) << false << " a\t" << int(A::Nothing) << 5;
        QTest::addRow("nothing found") << QList<words::VocabHit>{} << false << "zzz" << int(A::Nothing) << 0;
    }
    void answerAreaRules()
    {
        QFETCH(QList<words::VocabHit>, results);
        QFETCH(bool, loading);
        QFETCH(QString, query);
        QFETCH(int, answer);
        QFETCH(int, others);
        AddWordSearchState state;
        state.query = query;
        state.liveResults = results;
        state.liveLoading = loading;
        QCOMPARE(int(state.answer()), answer);
        QCOMPARE(state.otherMatches().size(), others);
    }

    void trimmingAndLength()
    {
        AddWordSearchState state;
        state.query = QStringLiteral(" a\t");
        QVERIFY(!state.canSubmit());
        state.query = QStringLiteral("\tcat  ");
        QCOMPARE(state.trimmedQuery(), QStringLiteral("cat"));
        QVERIFY(state.canSubmit());
        // A busy state blocks submitting although the text itself is long enough.
        state.busy = true;
        QVERIFY(!state.canSubmit());
        state.busy = false;
        // Two graphemes, not two code units.
        state.query = QString::fromUtf8("e\xCC\x81");
        // The text is an e followed by the combining acute accent U+0301: two UTF-16 units that
        // show as one character, so a plain size() check would wrongly let it through.
        QVERIFY(!state.canSubmit());
        QCOMPARE(notEnglishText(QStringLiteral("wrod")), QString::fromUtf8("\u201Cwrod\u201D isn't an English word"));
    }

    void typingSearchesOncePerPause()
    {
        makeFlow();
        type("ser");
        clock->advance(Millis(100));
        type("sere");
        clock->advance(Millis(100));
        type("seren");
        // The keystrokes fall at 0, 100 and 200 ms, so the time is now 499 ms. A pause counted
        // from the first keystroke would have ended; counted from the last, it has run for 299 ms
        // and must still hold.
        clock->advance(Millis(299));
        // A zero count proves little on its own, since a request could still be on its way. The
        // round trip lets such a request arrive before the count is read.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(searches().size(), 0);
        settleSearch();
        QTRY_COMPARE(searches().size(), 1);
        QCOMPARE(searches().first().query.value("q"), QStringLiteral("seren"));
        // Spaces and tabs around the text change nothing.
        type(" seren\t");
        // The trimmed text is still "seren", so even a long wait must not send the same search
        // again.
        clock->advance(Millis(1000));
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(searches().size(), 1);
    }

    void queryIsFullyEncoded()
    {
        makeFlow();
        type("c++ & co");
        settleSearch();
        QTRY_COMPARE(searches().size(), 1);
        // Checks the raw target, because a decoded query would hide the difference. An unescaped &
        // would end the q parameter, and an unescaped + may be read as a space.
        QVERIFY2(searches().first().target.contains(QStringLiteral("q=c%2B%2B%20%26%20co")), qPrintable(searches().first().target));
    }

    void oneGraphemeSendsNothing()
    {
        makeFlow();
        type(" a\t");
        clock->advance(Millis(1000));
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(searches().size(), 0);
        QVERIFY(!search().addButton()->isEnabled());
        // Return in the field is a second way to submit, which the disabled button doesn't cover.
        QTest::keyClick(search().field(), Qt::Key_Return);
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("POST", "/words/quick"), 0);
    }

    void matchCardAndSuggestions()
    {
        fake->on("GET", "/vocabulary/search",
                 Response::data(hits({"serendipity", "serene", "serenity", "serenade", "sergeant", "serial", "series"})));
        makeFlow();
        type("SERENDIPITY");
        settleSearch();
        QList<QAbstractButton *> buttons = search().answerButtons();
        // The reply holds seven hits, but an exact match takes the place of the suggestion rows,
        // so there is a single button.
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->objectName(), QStringLiteral("matchCard"));
        QCOMPARE(buttons[0]->accessibleDescription(), QStringLiteral("MATCH"));

        type("sere");
        settleSearch();
        buttons = search().answerButtons();
        // The seven hits are cut to five in the order of the reply. The fifth is "sergeant", which
        // doesn't contain "sere": the page shows what the server sent and doesn't filter it by the
        // query.
        QCOMPARE(buttons.size(), 5);
        QCOMPARE(buttons[0]->objectName(), QStringLiteral("suggestionRow"));
        QCOMPARE(buttons[4]->text(), QStringLiteral("sergeant"));
    }

    void aHitAlreadyInTheListSaysSo()
    {
        // The stored entry is luck with two translations in one string, while the hit is "везение"
        // with the translation "luck". The languages are swapped and only one of the translations
        // fits, so comparing the word fields alone would miss it.
        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "luck"}, {"translation", "удача, везение"}})}));
        words->load(true);
        QTRY_COMPARE(words->words().size(), 1);
        fake->on("GET", "/vocabulary/search", Response::data(QJsonArray{hit("везение", "luck")}));
        makeFlow();
        type(QString::fromUtf8("везение"));
        settleSearch();
        const QList<QAbstractButton *> buttons = search().answerButtons();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->accessibleDescription(), QStringLiteral("IN YOUR LIST"));
    }

    void aNewSearchHidesOlderResultsUntilItEnds()
    {
        fake->on("GET", "/vocabulary/search", Response::data(hits({"serene", "serenity"})));
        makeFlow();
        type("sere");
        settleSearch();
        QCOMPARE(search().answerButtons().size(), 2);
        // Ties the delayed replies to the virtual clock, so the 300 ms pass only when the test
        // advances it and the loading state can be examined at leisure.
        BackendClock delays(*fake, *clock);
        fake->on("GET", "/vocabulary/search", Response::data(hits({"serenade"})).withDelay(Millis(300)));
        type("seren");
        clock->advance(Millis(AddWordSearchView::kSearchDelayMs));
        QTRY_VERIFY(search().state().liveLoading);
        QCOMPARE(search().state().answer(), AddWordSearchState::Answer::Nothing);
        QVERIFY(search().answerArea()->isHidden());
        // The request must have reached the fake before the clock moves on. Otherwise the reply's
        // delay would start after the advance and never run out.
        QTRY_COMPARE(searches().size(), 2);
        clock->advance(Millis(300)); // the answer comes
        QTRY_VERIFY(!search().state().liveLoading);
        QCOMPARE(search().answerButtons().size(), 1);
    }

    void lookingUpWithoutOlderResults()
    {
        BackendClock delays(*fake, *clock);
        fake->on("GET", "/vocabulary/search", Response::data(hits({"serene"})).withDelay(Millis(300)));
        makeFlow();
        type("sere");
        clock->advance(Millis(AddWordSearchView::kSearchDelayMs));
        QTRY_VERIFY(search().state().liveLoading);
        QVERIFY(search().answerArea()->findChild<QWidget *>(QStringLiteral("lookingUp")));
        QTRY_COMPARE(searches().size(), 1);
        clock->advance(Millis(300)); // the answer comes
        QTRY_VERIFY(!search().state().liveLoading);
    }

    void aSearchReplacedWhileRunningWritesNothing()
    {
        BackendClock delays(*fake, *clock);
        // The queued reply goes to the first search and the standing one to the second, so the
        // results show which search wrote them.
        fake->enqueue("GET", "/vocabulary/search", Response::data(hits({"old"})).withDelay(Millis(200)));
        fake->on("GET", "/vocabulary/search", Response::data(hits({"news", "newt"})));
        makeFlow();
        type("ol");
        clock->advance(Millis(AddWordSearchView::kSearchDelayMs));
        QTRY_COMPARE(searches().size(), 1);
        type("ne");
        clock->advance(Millis(200)); // the old answer comes while the new search waits
        QTRY_VERIFY(!search().state().liveLoading); // the replaced search ended its loading
        // The "old" hit answers the text "ol", but the field now says "ne". Writing it would offer
        // results for text that is no longer there.
        QVERIFY(search().state().liveResults.isEmpty());
        settleSearch();
        QTRY_COMPARE(search().state().liveResults.size(), 2);
    }

    void quickAddOutcomes_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<AddWordRoute>>("path");
        // A saved status without the word gives nothing to store or open, so it counts as a
        // failure with the general message. In the next row the server's own message is shown
        // unchanged.
        QTest::addRow("saved without a word") << quickAnswer({{"status", "saved"}}) << "Couldn't add the word. Try again." << QList<AddWordRoute>{};
        QTest::addRow("422 Boom") << Response::error(422, "Boom") << "Boom" << QList<AddWordRoute>{};
        QTest::addRow("saved") << quickAnswer({{"status", "saved"}, {"word", wordJson("w9", {{"word", "cat"}})}}) << ""
                               << QList<AddWordRoute>{{"cat", std::nullopt}};
        // The route comes from the reply, not from the field: the test types "cat" in this row
        // too, yet the page opened is "run", with "ran" kept as the form it came from.
        QTest::addRow("base form") << quickAnswer({{"status", "saved"}, {"word", wordJson("w9", {{"word", "run"}})}, {"from", "ran"}})
                                   << "" << QList<AddWordRoute>{{"run", QString("ran")}};
    }
    void quickAddOutcomes()
    {
        QFETCH(Response, answer);
        QFETCH(QString, error);
        QFETCH(QList<AddWordRoute>, path);
        fake->on("POST", "/words/quick", answer);
        makeFlow();
        type("  cat\t");
        // Return submits at once; the clock isn't advanced, so adding doesn't wait for the typing
        // pause.
        QTest::keyClick(search().field(), Qt::Key_Return);
        QTRY_VERIFY(!search().state().busy);
        QCOMPARE(fake->count("POST", "/words/quick"), 1);
        // The whole body is compared, which checks both that the text was trimmed and that no
        // source is sent when no book is chosen.
        QCOMPARE(fake->requests("POST", "/words/quick").first().json(), (QJsonObject{{"word", "cat"}}));
        QCOMPARE(search().state().error.value_or(QString()), error);
        QCOMPARE(search().errorLine()->isVisible(), !error.isEmpty());
        QCOMPARE(flow->path(), path);
        // The search page itself counts as depth 1 but has no entry in the path, hence the
        // difference of one.
        QCOMPARE(flow->depth(), 1 + int(path.size()));
        if (!path.isEmpty()) {
            QCOMPARE(words->words().size(), 1);
            QCOMPARE(flow->currentPage()->findChild<QLabel *>(QStringLiteral("sheetTitle"))->text(), path.first().word);
        }
        // value(0) gives a default route with no from when the path is empty, so the failure rows
        // skip this block without an index error.
        if (path.value(0).from) {
            bool noteShown = false;
            for (QLabel *label : flow->currentPage()->findChildren<QLabel *>())
                noteShown = noteShown || label->text().contains(QStringLiteral("ran"));
            QVERIFY(noteShown);
        }
        // Typing clears the error line.
        type("cats");
        QVERIFY(!search().state().error);
    }

    void existsPutsNoSecondCopy()
    {
        fake->enqueue("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "apple"}}), wordJson("w2", {{"word", "cat"}})}));
        words->load(true);
        QTRY_COMPARE(words->words().size(), 2);
        fake->on("POST", "/words/quick", quickAnswer({{"status", "exists"}, {"word", wordJson("w2", {{"word", "cat"}})}}));
        makeFlow();
        search().add(QStringLiteral("cat"));
        QTRY_COMPARE(flow->depth(), 2);
        // The list keeps two words with w2 still in second place: an existing word is neither
        // added again nor moved. Its page opens all the same, as it would for a saved word.
        QCOMPARE(words->words().size(), 2);
        QCOMPARE(words->words()[1].id, QStringLiteral("w2"));
        QCOMPARE(flow->path(), (QList<AddWordRoute>{{"cat", std::nullopt}}));
    }

    void notEnglish()
    {
        fake->enqueue("POST", "/words/quick", quickAnswer({{"status", "not_english"}, {"suggestions", QJsonArray{hit("word"), hit("wood")}}}));
        fake->on("POST", "/words/quick", quickAnswer({{"status", "saved"}, {"word", wordJson("w5", {{"word", "wood"}})}}));
        makeFlow();
        type("wrod");
        search().submit();
        QTRY_VERIFY(search().state().notEnglish);
        auto *card = search().answerArea()->findChild<QWidget *>(QStringLiteral("notEnglishCard"));
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("notEnglishText"))->text(), notEnglishText("wrod"));
        // The hint is for a refusal without suggestions; here the two rows take its place.
        QVERIFY(!card->findChild<QLabel *>(QStringLiteral("notEnglishHint")));
        const QList<QAbstractButton *> rows = search().answerButtons();
        QCOMPARE(rows.size(), 2);
        // The second row is "wood". Clicking it posts that word rather than the typed "wrod", and
        // the standing reply then saves it.
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QTRY_COMPARE(fake->count("POST", "/words/quick"), 2);
        QCOMPARE(fake->requests("POST", "/words/quick").last().json(), (QJsonObject{{"word", "wood"}}));
        QTRY_COMPARE(flow->depth(), 2);
    }

    void notEnglishWithoutSuggestions()
    {
        // The reply has no suggestions key at all, which must be taken as an empty list.
        fake->on("POST", "/words/quick", quickAnswer({{"status", "not_english"}}));
        makeFlow();
        type("qzx");
        search().submit();
        QTRY_VERIFY(search().state().notEnglish);
        QVERIFY(search().answerArea()->findChild<QLabel *>(QStringLiteral("notEnglishHint")));
        QVERIFY(search().answerButtons().isEmpty());
        type("qzxy");
        // The verdict belongs to the old text, so a change drops it straight away, before any
        // pause or new search.
        QVERIFY(!search().state().notEnglish);
        QVERIFY(search().answerArea()->isHidden());
    }

    void twoQuickTapsSendOnePost()
    {
        fake->on("POST", "/words/quick", quickAnswer({{"status", "saved"}, {"word", wordJson("w9", {{"word", "cat"}})}}).withDelay(Millis(200)));
        makeFlow();
        type("cat");
        QTest::mouseClick(search().addButton(), Qt::LeftButton);
        QVERIFY(search().state().busy);
        QCOMPARE(search().addButton()->text(), QStringLiteral("Checking…"));
        QVERIFY(!search().addButton()->isEnabled());
        // A direct call to add() bypasses the disabled button, so the busy check has to be in
        // add() as well. Together with Return below, that makes two more attempts while the first
        // post is held, and the final count must still be 1.
        search().add(QStringLiteral("dog"));
        QTest::keyClick(search().field(), Qt::Key_Return);
        QTRY_VERIFY(!search().state().busy);
        QCOMPARE(fake->count("POST", "/words/quick"), 1);
    }

    void theChosenBookIsTheSource()
    {
        fake->on("GET", "/books", Response::data(QJsonArray{QJsonObject{{"id", "b1"}, {"title", "Emma"}},
                                                            QJsonObject{{"id", "b2"}, {"title", "Dune"}}}));
        fake->on("POST", "/words/quick", quickAnswer({{"status", "saved"}, {"word", wordJson("w9", {{"word", "cat"}})}}));
        makeFlow();
        QTRY_VERIFY(search().bookRow()->isVisible());
        // Two books and the leading "None" entry make three, so index 2 below is the second book,
        // b2.
        QCOMPARE(search().bookPicker()->count(), 3);
        QCOMPARE(search().bookPicker()->itemText(0), QStringLiteral("None"));
        search().bookPicker()->setCurrentIndex(2);
        type("cat");
        search().submit();
        QTRY_COMPARE(flow->depth(), 2);
        const QJsonObject sent{{"word", "cat"}, {"source", QJsonObject{{"kind", "book"}, {"bookId", "b2"}}}};
        QCOMPARE(fake->requests("POST", "/words/quick").last().json(), sent);
        // Back from the word screen: the same text, results and book.
        QVERIFY(flow->pop());
        QCOMPARE(search().field()->text(), QStringLiteral("cat"));
        QCOMPARE(search().bookPicker()->currentIndex(), 2);
        // Submitting again without touching the picker shows that the book is still in force and
        // not merely displayed: the second body equals the first.
        search().submit();
        QTRY_COMPARE(fake->count("POST", "/words/quick"), 2);
        QCOMPARE(fake->requests("POST", "/words/quick").last().json(), sent);
    }

    void noBooksNoRow()
    {
        makeFlow();
        // The row could also be hidden merely because the books haven't arrived, so the check
        // waits until the store has loaded its empty list.
        QTRY_VERIFY(books->loaded());
        QVERIFY(search().bookRow()->isHidden());
    }

    void discoverWords()
    {
        QJsonArray twenty;
        for (int i = 0; i < 20; ++i)
            twenty.append(hit(QStringLiteral("word%1").arg(i)));
        fake->on("GET", "/vocabulary/random", Response::data(twenty));
        makeFlow();
        // The page asks for 20 words but shows 8 of them as chips.
        QTRY_COMPARE(search().discoverChips().size(), 8);
        QCOMPARE(fake->requests("GET", "/vocabulary/random").first().query.value("limit"), QStringLiteral("20"));
        QVERIFY(search().discoverSection()->isVisible());
        QTest::mouseClick(search().shuffleButton(), Qt::LeftButton);
        QTRY_COMPARE(fake->count("GET", "/vocabulary/random"), 2);
        // One character is too short to search for, but it already hides the discover section;
        // emptying the field brings it back.
        type("w");
        QVERIFY(search().discoverSection()->isHidden());
        type("");
        QVERIFY(search().discoverSection()->isVisible());

        // A chip adds its own word, never the typed text.
        fake->on("POST", "/words/quick", quickAnswer({{"status", "saved"}, {"word", wordJson("w9", {{"word", "x"}})}}));
        QTRY_COMPARE(search().discoverChips().size(), 8);
        QAbstractButton *chip = search().discoverChips().first();
        const QString word = chip->text();
        QTest::mouseClick(chip, Qt::LeftButton);
        QTRY_COMPARE(fake->count("POST", "/words/quick"), 1);
        QCOMPARE(fake->requests("POST", "/words/quick").first().json(), (QJsonObject{{"word", word}}));
    }

    void discoverFailureHidesTheSection()
    {
        fake->on("GET", "/vocabulary/random", Response::error(500, "Boom"));
        makeFlow();
        // The count rises when the request reaches the fake, before the page has seen the error,
        // so it can't stand in for the round trip that follows.
        QTRY_COMPARE(fake->count("GET", "/vocabulary/random"), 1);
        QVERIFY(roundTrip(*fake, *client)); // the failure has been dealt with
        QVERIFY(search().discoverSection()->isHidden());
    }

    void initialQueryFillsTheEmptyField()
    {
        makeFlow(QStringLiteral(" take off "));
        // The outer spaces go, but the one inside stays, so a phrase survives as typed.
        QCOMPARE(search().field()->text(), QStringLiteral("take off"));
        flow.reset();
        makeFlow();
        QCOMPARE(search().field()->text(), QString());
    }

    // At the window's smallest, the search scrolls below the sheet's close button, never under it.
    void theSearchScrollsBelowTheCloseButton()
    {
        QWidget host;
        host.resize(860, 600);
        vesk::ui::markSheetHost(&host);
        host.show();
        // This flow sits in a sheet and is not held by the flow member, so cleanup() doesn't
        // delete it.
        auto *content = new AddWordFlow(
            AddWordServices{client.get(), words.get(), books.get(), nullptr, nullptr, nullptr, &testDefaults()}, {});
        QPointer<vesk::ui::Sheet> sheet = vesk::ui::Sheet::present(&host, content);
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Only direct children are taken, so scroll areas nested deeper can't be mistaken for the
        // page's own.
        const auto areas = content->searchView()->findChildren<QScrollArea *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(areas.size(), 1);
        QWidget *close = sheet->closeButton();
        QTRY_VERIFY(close->isVisible());
        // The button and the viewport have different parents, so both rectangles are put in global
        // coordinates before they are compared. The viewport is the part where scrolled content
        // can appear.
        const QRect closeRect(close->mapToGlobal(QPoint()), close->size());
        const QRect viewport(areas.first()->viewport()->mapToGlobal(QPoint()), areas.first()->viewport()->size());
        QVERIFY(!viewport.intersects(closeRect));
        sheet->close();
        // The QPointer turns null once the sheet is destroyed, which shows that closing also
        // deletes it.
        QTRY_VERIFY(!sheet);
    }

    void closedWhileTheAddIsHeld()
    {
        fake->on("POST", "/words/quick", quickAnswer({{"status", "saved"}, {"word", wordJson("w9", {{"word", "cat"}})}}).withDelay(Millis(200)));
        QWidget host;
        host.resize(900, 800);
        vesk::ui::markSheetHost(&host);
        host.show();
        auto *content = new AddWordFlow(
            AddWordServices{client.get(), words.get(), books.get(), nullptr, nullptr, nullptr, &testDefaults()}, {});
        QPointer<vesk::ui::Sheet> sheet = vesk::ui::Sheet::present(&host, content);
        content->searchView()->field()->setText(QStringLiteral("cat"));
        content->searchView()->submit();
        // The post is still held for its 200 ms when the sheet closes. The content must not be
        // touched after this, so the checks below look only at the sheet pointer and the store.
        sheet->close();
        QTRY_VERIFY(!sheet);
        // The saved word must reach the store even though the page that sent it has been closed;
        // an add tied to the page's lifetime would lose it.
        QTRY_COMPARE(words->words().size(), 1);
        QCOMPARE(words->words().first().word, QStringLiteral("cat"));
    }
};

// The macro supplies main() with the application object that widgets need. The class with Q_OBJECT
// is defined in a .cpp file, so its moc file has to be included after it.
QTEST_MAIN(TestAddWordSheet)
#include "tst_addwordsheet.moc"
