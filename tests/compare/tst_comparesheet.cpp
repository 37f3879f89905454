/*
 * Drives the comparison sheet in a real window against the fake back end, through clicks, keys and
 * its public calls. init() loads the word store and shows the host window; open() then sets the
 * saved comparisons and presents the sheet. Tests register an answer before the action that asks
 * for it, then wait with the QTRY macros, since answers arrive through the event loop. cleanup()
 * takes things down in reverse, the sheet before the store and client it was given.
 */
#include "CompareFixture.h"
#include "BackendFixture.h"
#include "MemorySecretStore.h"
#include "TaskRunner.h"
#include "words/WordFixture.h"

#include "compare/ui/CompareSheet.h"
#include "ui/Buttons.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "ui/Sheets.h"
#include "words/WordsStore.h"

#include "RoundTrip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::compare;
using namespace vesk::compare::ui;
using namespace vesk::test;

// The comparison sheet on screen against the fake back end: what it loads, lists and sends,
// what it shows while busy and after each answer, and deleting.
class TstCompareSheet : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<words::WordsStore> store;
    // The window has to be shown, because a widget counts as visible only when its parents are.
    std::unique_ptr<QWidget> host;
    // The sheet can be deleted while a test runs, for instance by Done. A QPointer then turns
    // null, so tests can wait for that and cleanup() does not delete twice.
    QPointer<CompareSheet> sheet;
    QPointer<vesk::ui::Sheet> layer;

    // The pointer from find() is dereferenced unchecked, so this needs a loaded store that holds
    // w0; init() makes sure of both.
    words::Word own() const { return *store->find("w0"); }

    // Opens the sheet for "run" over a window, with these saved comparisons.
    void open(const Response &sessions = Response::data(QJsonArray{}), APIClient *with = nullptr)
    {
        // The answer is set before the sheet exists, because the sheet asks for its sessions
        // without being told to.
        fake->on("GET", "/compare/sessions", sessions);
        sheet = new CompareSheet(own(), store.get(), with ? *with : *client);
        layer = vesk::ui::Sheet::present(host.get(), sheet);
        // With a client of its own the sheet never reaches this fake, so there is nothing to wait
        // for. Otherwise this proves that the request arrived, not that its answer is on screen;
        // tests that need the saved rows wait for them.
        QTRY_VERIFY(fake->count("GET", "/compare/sessions") >= 1 || with);
        QCoreApplication::processEvents();
    }

    // A client whose back end is gone: its port refuses connections.
    static std::unique_ptr<APIClient> offlineClient()
    {
        QUrl url;
        {
            // Listening once yields a port that was free. The inner block ends the fake's life, so
            // the address is left with no listener behind it. Callers check for the null returned
            // when listening fails.
            FakeBackend closed;
            if (!closed.listen())
                return nullptr;
            url = closed.baseUrl();
        }
        return std::make_unique<APIClient>(url, std::make_unique<MemorySecretStore>());
    }

    void type(const QString &text)
    {
        // The text is replaced in one step and needs no keyboard focus. Where the handling of key
        // presses matters, the tests send keys instead.
        sheet->searchField()->setText(text);
    }

    QStringList rowTitles(const QList<CompareRow *> &rows) const
    {
        QStringList titles;
        for (CompareRow *r : rows)
            titles.append(r->title());
        return titles;
    }

    QList<QJsonObject> compareBodies() const
    {
        // The bodies stay in the order of the requests, so last() is the latest comparison.
        QList<QJsonObject> bodies;
        for (const RecordedRequest &r : fake->requests("POST", "/compare"))
            bodies.append(r.json());
        return bodies;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(startBackend({.tokens = TokenPair{"tok", "ref"}}));
        store = std::make_unique<words::WordsStore>(*client);
        // w0 is the word being compared. w5 differs by its language code "EN" and must never be
        // suggested; the other five are the suggestions for an empty query.
        fake->on("GET", "/words", Response::data(QJsonArray{
            wordJson("w0", {{"word", "run"}, {"translation", "бежать"}, {"language", "en"}}),
            wordJson("w1", {{"word", "Run"}, {"translation", "бег"}, {"language", "en"}}),
            wordJson("w2", {{"word", "running"}, {"translation", "бег"}, {"language", "en"}}),
            wordJson("w3", {{"word", "overrun"}, {"translation", "переполнять"}, {"language", "en"}}),
            wordJson("w4", {{"word", "Run out"}, {"translation", "кончиться"}, {"language", "en"}}),
            wordJson("w5", {{"word", "runway"}, {"translation", "полоса"}, {"language", "EN"}}),
            wordJson("w6", {{"word", "walk"}, {"translation", "идти"}, {"language", "en"}}),
        }));
        // Loading has to finish here, because own() reads the store as soon as a sheet is opened.
        QVERIFY(run(store->load()).ok());
        host = std::make_unique<QWidget>();
        host->resize(1100, 760);
        host->show();
    }
    void cleanup()
    {
        // The sheet holds on to the store and the client, so it goes first. If the test has
        // already closed it, the pointer is null and there is nothing to delete.
        if (layer)
            delete layer;
        host.reset();
        store.reset();
        stopBackend();
    }

    void theSheetIsItsOwnSizeAndLoadsSavedComparisonsOnce()
    {
        // Two of the four sessions belong to "run": case is ignored, but the leading space in "
        // run" makes it another word, and "walk" is one.
        open(Response::data(QJsonArray{compareSessionJson("s1", "run", "race"), compareSessionJson("s2", "Run", "jog", ""),
                                       compareSessionJson("s3", " run", "dash"), compareSessionJson("s4", "walk", "stroll")}));
        QCOMPARE(layer->cardGeometry().size(), CompareSheet::kSize);
        QTRY_COMPARE(rowTitles(sheet->savedRows()), (QStringList{"race", "jog"}));
        QVERIFY(sheet->savedRows().at(0)->isChecked());
        // The session for "jog" was sent with an empty translation, so its row has an empty second
        // line.
        QCOMPARE(sheet->savedRows().at(1)->subtitle(), "");
        QVERIFY(!sheet->backButton()->isVisible());
        QVERIFY(sheet->doneButton()->isVisible());
        // Typing hides the saved section; white space alone shows it again.
        type("r");
        QVERIFY(!sheet->savedRows().first()->isVisible());
        type("  \n");
        QVERIFY(sheet->savedRows().first()->isVisible());
        sheet->hide();
        sheet->show();
        // A second load caused by showing the sheet again would have been sent before this round
        // trip, so the count below would include it.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("GET", "/compare/sessions"), 1);
        // A saved row compares its text as stored.
        fake->on("POST", "/compare", Response::data(compareResultJson("c9", "run", "race")));
        QTest::mouseClick(sheet->savedRows().first(), Qt::LeftButton);
        QTRY_VERIFY(sheet->result());
        QCOMPARE(compareBodies(), (QList<QJsonObject>{{{"fromWordId", "w0"}, {"toText", "race"}}}));
    }

    void openedOfflineShowsNoErrorAndNoSavedSection()
    {
        std::unique_ptr<APIClient> offline = offlineClient();
        QVERIFY(offline);
        // The list passed here is never fetched, as the sheet talks to the dead address.
        open(Response::data(QJsonArray{}), offline.get());
        // A call made after the sheet's has failed: the sheet's failure has been dealt with.
        ApiRequest later{.path = "/compare/sessions"};
        QVERIFY(run(offline->send(std::move(later))).errorAs<TransportError>());
        QVERIFY(sheet->sessions().isEmpty());
        QVERIFY(sheet->savedRows().isEmpty());
        // A failed load of the saved comparisons stays silent; a failed comparison does show its
        // text, as aRefusedConnectionShowsItsText() checks.
        QVERIFY(!sheet->errorText());
    }

    void suggestionsAndTheTypedRow()
    {
        open();
        // No query: the other English words with a translation, own id left out.
        QCOMPARE(rowTitles(sheet->wordRows()), (QStringList{"Run", "running", "overrun", "Run out", "walk"}));
        // The spaces are ignored for matching, and no row is offered for the typed text because it
        // equals the word itself apart from case.
        type(" Run ");
        QCOMPARE(rowTitles(sheet->wordRows()), (QStringList{"Run", "running", "overrun", "Run out"}));
        type("running");
        QCOMPARE(rowTitles(sheet->wordRows()), QStringList{"running"}); // no typed row
        // With no typed row, Return has nothing to compare. The count of 0 below covers this press
        // and the one after "  RUN ".
        QTest::keyClick(sheet->searchField(), Qt::Key_Return);
        type("  RUN ");
        // A typed row would stand first, so looking at the first row is enough.
        QVERIFY(sheet->wordRows().first()->objectName() != "typedRow");
        QTest::keyClick(sheet->searchField(), Qt::Key_Return);
        QCOMPARE(fake->count("POST", "/compare"), 0);
        type("zzz");
        QVERIFY(!sheet->showsLibraryEmpty());
        // No word matches "zzz", so the single row is the typed one, and it also keeps the text
        // for an empty library away.
        QCOMPARE(sheet->wordRows().size(), 1);
        QCOMPARE(sheet->wordRows().first()->title(), "zzz");
        // A picked word sends its own text, untrimmed.
        fake->on("POST", "/compare", Response::data(compareResultJson()));
        // This gives two rows: the typed "out" first, then the word "Run out". The last one is
        // therefore the picked word.
        type("out");
        QTest::mouseClick(sheet->wordRows().last(), Qt::LeftButton);
        QTRY_VERIFY(sheet->result());
        QCOMPARE(compareBodies().last().value("toText").toString(), "Run out");
    }

    void theLibraryEmptyText()
    {
        // What is left is the word itself and one with the language "EN", so no suggestion remains
        // even though the store is not empty.
        fake->on("GET", "/words", Response::data(QJsonArray{
            wordJson("w0", {{"word", "run"}, {"translation", "бежать"}, {"language", "en"}}),
            wordJson("w5", {{"word", "runway"}, {"translation", "полоса"}, {"language", "EN"}})}));
        // The store was already loaded in init(), so the reload is asked for with true to fetch
        // the new list.
        QVERIFY(run(store->load(true)).ok());
        open();
        QVERIFY(sheet->showsLibraryEmpty());
        // With a query the typed text can be compared, so the sheet no longer has nothing to
        // offer.
        type("x");
        QVERIFY(!sheet->showsLibraryEmpty());
    }

    void whileComparingNothingTakesInput()
    {
        open();
        // The delay keeps the request under way long enough to check the busy state and to try
        // further input.
        fake->on("POST", "/compare", Response::data(compareResultJson("c1", "run", "sprint")).withDelay(300ms));
        type(" sprint ");
        QTest::keyClick(sheet->searchField(), Qt::Key_Return);
        // The sheet compares the trimmed text, while the field keeps the spaces the user typed.
        QCOMPARE(sheet->comparing(), std::optional<QString>("sprint"));
        QVERIFY(sheet->showsBusyRow());
        QVERIFY(!sheet->inputPanel()->isEnabled());
        // A click, Return and letters are all tried while the panel is disabled. None may change
        // the field or start a second request, which the single body below confirms.
        QTest::mouseClick(sheet->wordRows().first(), Qt::LeftButton);
        QTest::keyClick(sheet->searchField(), Qt::Key_Return);
        QTest::keyClicks(sheet->searchField(), "abc");
        QCOMPARE(sheet->searchField()->text(), " sprint ");
        QTRY_VERIFY(sheet->result());
        QTRY_VERIFY(!sheet->comparing());
        QCOMPARE(compareBodies(), (QList<QJsonObject>{{{"fromWordId", "w0"}, {"toText", "sprint"}}}));
        // The first of the two loads came from opening the sheet.
        QCOMPARE(fake->count("GET", "/compare/sessions"), 2); // reloaded after the success
        QVERIFY(sheet->backButton()->isVisible());
        QVERIFY(sheet->resultCard()->isVisible());
        // Going back drops the result and returns to the input as it was left, with the query
        // still in the field.
        QTest::mouseClick(sheet->backButton(), Qt::LeftButton);
        QVERIFY(!sheet->result());
        QVERIFY(sheet->inputPanel()->isVisible());
        QCOMPARE(sheet->searchField()->text(), " sprint ");
    }

    void doneClosesAtOnceAndTheLateAnswerIsDropped()
    {
        // The answer's delay runs on this clock instead of real time, so it cannot arrive before
        // advance() is called. The clock is declared first because the object below refers to it
        // and must be destroyed before it.
        VirtualClock answers;
        BackendClock delays(*fake, answers);
        open();
        fake->on("POST", "/compare", Response::data(compareResultJson()).withDelay(200ms));
        sheet->compare("sprint");
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        // The sheet goes away without waiting for its request, which is still unanswered at this
        // point.
        QTRY_VERIFY(!sheet);
        QTRY_COMPARE(fake->count("POST", "/compare"), 1);
        answers.advance(200ms); // the answer comes for a sheet that is gone
        // The round trip gives the late answer time to be delivered, so a use of the deleted sheet
        // would show up within this test. The count after it shows that nothing was sent again.
        QVERIFY(roundTrip(*fake, *client));
        QCOMPARE(fake->count("POST", "/compare"), 1);
    }

    void failures_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("message");
        // For 409 the server's own text is replaced by a hint; for 422 it is shown as sent. An
        // error with no text falls back to one that names the status.
        QTest::addRow("409") << Response::error(409, "x") << localized("compare.typeHint");
        QTest::addRow("bare 500") << Response::text(500, "") << "Server error (500)";
        QTest::addRow("markup in the message") << Response::error(422, "<b>x</b>") << "<b>x</b>";
        // An answer that cannot be read is told in the learner's words, not the reader's.
        QTest::addRow("wrong shape") << Response::data(QJsonArray{}) << localized("compare.failed");
        QTest::addRow("HTML for JSON") << Response::text(200, "<html>ok</html>", "text/html") << localized("compare.failed");
    }
    void failures()
    {
        QFETCH(Response, answer);
        QFETCH(QString, message);
        open();
        fake->on("POST", "/compare", answer);
        sheet->compare("sprint");
        QTRY_VERIFY(sheet->errorText());
        QCOMPARE(*sheet->errorText(), message);
        auto *label = sheet->findChild<QLabel *>("compareError");
        QCOMPARE(label->text(), message);
        // Plain text makes Qt show "<b>x</b>" letter for letter. With automatic detection the tags
        // would be taken as formatting.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->isVisible());
        QVERIFY(sheet->inputPanel()->isEnabled());
        type("other"); // typing keeps the message
        QCOMPARE(*sheet->errorText(), message);

        // Try Again compares the same text again.
        QVERIFY(sheet->retryButton()->isVisible());
        // The second answer has another message, so the wait below cannot be satisfied by the
        // first error still on screen.
        fake->on("POST", "/compare", Response::error(422, "still"));
        QTest::mouseClick(sheet->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(fake->count("POST", "/compare"), 2);
        // The field holds "other" by now, so equal bodies show that the retry uses the failed text
        // and not the current query.
        QCOMPARE(fake->requests("POST", "/compare").last().json(), fake->requests("POST", "/compare").first().json());
        QTRY_COMPARE(sheet->errorText().value_or(QString()), QStringLiteral("still"));
    }

    void aRefusedConnectionShowsItsText()
    {
        std::unique_ptr<APIClient> offline = offlineClient();
        QVERIFY(offline);
        open(Response::data(QJsonArray{}), offline.get());
        sheet->compare("sprint");
        QTRY_VERIFY(sheet->errorText());
        // The wording for a refused connection is not fixed here, just that there is some.
        QVERIFY(!sheet->errorText()->isEmpty());
    }

    void aFailedReloadKeepsTheList()
    {
        open(Response::data(QJsonArray{compareSessionJson("s1", "run", "race")}));
        QTRY_COMPARE(sheet->savedRows().size(), 1);
        // The answer is exchanged after the first list has arrived, so it is the reload after the
        // successful comparison that fails. The comparison still counts as a success, and the one
        // known session stays listed.
        fake->on("GET", "/compare/sessions", Response::error(500, "down"));
        fake->on("POST", "/compare", Response::data(compareResultJson()));
        sheet->compare("sprint");
        QTRY_VERIFY(!sheet->comparing());
        QVERIFY(sheet->result());
        QCOMPARE(sheet->sessions().size(), 1);
    }

    void deleting_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<bool>("gone");
        QTest::addRow("204") << Response::empty(204) << true;
        // A session the server no longer knows is as good as deleted, so 404 ends like 204.
        QTest::addRow("404 counts as deleted") << Response::error(404, "no") << true;
        QTest::addRow("409 keeps it") << Response::error(409, "Locked") << false;
    }
    void deleting()
    {
        QFETCH(Response, answer);
        QFETCH(bool, gone);
        open(Response::data(QJsonArray{compareSessionJson("c1", "run", "race")}));
        QTRY_COMPARE(sheet->savedRows().size(), 1);
        // The result has the same id as the saved session, so deleting it should also empty the
        // saved list.
        fake->on("POST", "/compare", Response::data(compareResultJson("c1", "run", "race")));
        // The delay leaves time to see the button disabled and to click it again before the
        // answer.
        fake->on("DELETE", "/compare/sessions/:id", answer.withDelay(200ms));
        sheet->compare("race");
        QTRY_VERIFY(!sheet->comparing());
        // The button belongs to the result card, so it is used again only in the branch where the
        // card stays.
        QAbstractButton *remove = sheet->resultCard()->deleteButton();
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(!remove->isEnabled());
        QTest::mouseClick(remove, Qt::LeftButton); // the second click sends nothing
        if (gone) {
            QTRY_VERIFY(!sheet->result());
            QVERIFY(sheet->inputPanel()->isVisible());
            // The fake still answers the list request with this session, so the row was removed by
            // the sheet itself and not by a new list.
            QVERIFY(sheet->savedRows().isEmpty());
        } else {
            QTRY_VERIFY(remove->isEnabled());
            QVERIFY(sheet->result());
            QCOMPARE(sheet->resultCard()->deleteError(), "Locked");
            QCOMPARE(sheet->sessions().size(), 1);
        }
        // One request in every row: the second click was ignored whether the deletion worked or
        // not.
        QCOMPARE(fake->count("DELETE", "/compare/sessions/c1"), 1);
    }

    void theCard_data()
    {
        QTest::addColumn<QJsonValue>("details");
        QTest::addColumn<QString>("heading");  // "": the plain layout
        QTest::addColumn<bool>("tip");
        QTest::addRow("plain") << QJsonValue(QJsonValue::Undefined) << "" << false;
        QTest::addRow("detailed") << QJsonValue(compareDetailsJson(false)) << localized("compare.mainDifference") << true;
        QTest::addRow("unrelated") << QJsonValue(compareDetailsJson(true)) << localized("compare.nothingToCompare") << true;
        // The tip is present but empty, so the detailed layout appears without a tip box.
        QTest::addRow("empty tip") << QJsonValue(compareDetailsJson(QJsonValue::Undefined, "")) << localized("compare.mainDifference") << false;
    }
    void theCard()
    {
        QFETCH(QJsonValue, details);
        QFETCH(QString, heading);
        QFETCH(bool, tip);
        // Both words start in lower case to tell the layouts apart: the plain one shows "look up"
        // as sent, the detailed one raises the first letter and gives "Look up" and "IPhone".
        QJsonObject answer = compareResultJson("c1", "look up", "iPhone");
        if (!details.isUndefined())
            answer.insert("details", details);
        open();
        fake->on("POST", "/compare", Response::data(answer));
        sheet->compare("iPhone");
        QTRY_VERIFY(sheet->resultCard());
        CompareResultCard *card = sheet->resultCard();
        QCOMPARE(card->isDetailed(), !heading.isEmpty());
        const auto terms = card->findChildren<QLabel *>("term");
        QCOMPARE(terms.size(), 2);
        if (heading.isEmpty()) {
            QCOMPARE(terms.at(0)->text(), "look up");
            QVERIFY(card->findChild<QLabel *>("intro"));
            // The plain layout has one line for each of the answer's short meanings, "a" and "b".
            QCOMPARE(card->findChildren<QLabel *>("meaningLine").size(), 2);
            return;
        }
        QCOMPARE(card->findChild<QLabel *>("heading")->text(), heading);
        QCOMPARE(terms.at(0)->text(), "Look up");
        QCOMPARE(terms.at(1)->text(), "IPhone");
        QCOMPARE(bool(card->findChild<QWidget *>("memoryTip")), tip);
        // A label passes if its text can be selected with the mouse, or if it has no text or is a
        // picture, where there is nothing to select.
        for (QLabel *l : card->findChildren<QLabel *>())
            QVERIFY(l->textInteractionFlags().testFlag(Qt::TextSelectableByMouse) || l->text().isEmpty() || l->pixmap().isNull() == false);
    }

    // A long result is read from the keyboard: it takes the focus as it appears, the scroll keys
    // go through it, and Tab goes on from the top of the sheet and never leaves it.
    void aLongResultIsReadByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toTheEnd");
        QTest::addRow("down") << int(Qt::Key_Down) << false;
        QTest::addRow("page down") << int(Qt::Key_PageDown) << false;
        QTest::addRow("space") << int(Qt::Key_Space) << false;
        // End is the only one of these keys that must reach the bottom; the others must move the
        // view but stop before it.
        QTest::addRow("end") << int(Qt::Key_End) << true;
    }
    void aLongResultIsReadByKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, toTheEnd);
        QJsonObject answer = compareResultJson("c1", "run", "race");
        QString intro;
        // 120 sentences make the text far taller than the sheet, which the check on the scroll
        // range below relies on.
        for (int i = 1; i <= 120; ++i)
            intro += QStringLiteral("Sentence number %1 tells the two words apart. ").arg(i);
        answer.insert("intro", intro);
        open();
        host->activateWindow();
        // Keyboard focus is given only in an active window, so the focus checks would mean nothing
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(host.get()));
        fake->on("POST", "/compare", Response::data(answer));
        QTest::keyClicks(sheet->searchField(), "race");
        QTest::keyClick(sheet->searchField(), Qt::Key_Return);
        QTRY_VERIFY(sheet->resultCard());
        QCOMPARE(QApplication::focusWidget(), layer.data());
        auto *bar = sheet->findChild<QScrollArea *>()->verticalScrollBar();
        // The range has to exceed two pages, or a single Page Down could land on the end and look
        // like the End key. The wait is there because the layout may settle after the card
        // appears.
        QTRY_VERIFY(bar->maximum() > 2 * bar->pageStep());
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(layer.data(), Qt::Key(key));
        QVERIFY(bar->value() > 0);
        QCOMPARE(bar->value() == bar->maximum(), toTheEnd);
        QTest::keyClick(layer.data(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), sheet->backButton());
        // Twenty steps forward and then twenty back. After each one the focus must still be inside
        // the sheet's layer and not on the window below.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), i < 20 ? Qt::Key_Tab : Qt::Key_Backtab);
            QVERIFY(layer->isAncestorOf(QApplication::focusWidget()));
        }
    }

    void backEndTextIsNeverMarkup()
    {
        QJsonObject details = compareDetailsJson(false, "<i>x</i>");
        // The first side has markup in its example and no translation, which serves both checks on
        // the examples below.
        QJsonObject a = compareSide("✅", "<i>ex</i>", "");
        details["a"] = a;
        QJsonObject answer = compareResultJson();
        answer.insert("details", details);
        open();
        fake->on("POST", "/compare", Response::data(answer));
        sheet->compare("current");
        QTRY_VERIFY(sheet->resultCard());
        auto *tip = sheet->resultCard()->findChild<QLabel *>("memoryTip");
        QVERIFY(tip);
        // The label's text is itself markup, so the tags from the back end have to be escaped in
        // it; unescaped they would format the tip instead of being shown.
        QVERIFY(tip->text().contains("&lt;i&gt;x&lt;/i&gt;"));
        const auto examples = sheet->resultCard()->findChildren<QLabel *>("example");
        QCOMPARE(examples.size(), 2);
        QVERIFY(examples.at(0)->text().contains("&lt;i&gt;ex&lt;/i&gt;"));
        QVERIFY(!examples.at(0)->text().contains(QString::fromUtf8(" — "))); // no translation, no dash
    }
};

// Widgets need a full QApplication, which this macro creates when the widgets module is in use.
QTEST_MAIN(TstCompareSheet)
#include "tst_comparesheet.moc"
