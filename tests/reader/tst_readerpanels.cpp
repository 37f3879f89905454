/*
 * Exercises the two vocabulary panels of a book page, VocabSheet and WordLookupSheet, against a
 * fake back end. A test scripts the answers on env->fake first, because a panel starts its
 * look-ups by itself once it is up, and then builds the panel under the fixture's host. From there
 * it lets the event loop run through the QTRY_ macros until the state it wants appears, and
 * compares the panel's texts, buttons and toast with the requests the fake recorded. Request
 * counts are taken relative to the last clearRequests(), so that call has to stand between the
 * set-up and the action under test.
 */
#include "ReaderScreenFixture.h"

#include "reader/ui/VocabSheet.h"
#include "reader/ui/WordLookupSheet.h"
#include "ui/Buttons.h"

#include "RoundTrip.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <optional>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::reader;
using namespace vesk::reader::ui;
using Status = VocabLookupEntry::Status;

namespace {

// Runs the vocabulary through the real JSON decoder, so the panel gets a page built the way a
// server answer would be. The page id p1 has to stay the same as in target() and kPageSource,
// since the bodies of the add requests are compared with that constant.
books::BookPage pageWith(const QJsonArray &vocab)
{
    return json::decodeValue<books::BookPage>(pageJson("p1", "b1", 1, {{"vocab", vocab}}), "$");
}

// Keys in extra go in last, so they replace a default of the same name: passing {"translation",
// "y"} would win over the translation argument. The object is only the payload; callers wrap it
// with Response::data.
QJsonObject lookupAnswer(const QString &translation, const QJsonObject &extra = {})
{
    QJsonObject o{{"found", true}, {"translation", translation}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// The category decides more than the look-up's query: with one the panel adds through
// /books/add-expression, without one through /reader/add-word. addingFromTheLookUp relies on both
// paths.
LookupTarget target(const QString &word, std::optional<books::VocabCategory> category = std::nullopt)
{
    LookupTarget t;
    t.word = word;
    t.category = category;
    t.pageId = QStringLiteral("p1");
    return t;
}

// The source that the add and link requests must carry. It names the page by pageId alone, unlike
// a source stored on a word, which has book_id and page_id.
const QJsonObject kPageSource{{"kind", "book"}, {"pageId", "p1"}};

// The ways a dictionary look-up fails, with what the learner reads.
void addLookUpFailures()
{
    // Both panels' failure tests take their rows from here, so they must fetch exactly these two
    // column names, and a new kind of failure added here is tried on both.
    QTest::addColumn<Response>("failure");
    QTest::addColumn<QString>("shown");
    // The translation "x" is there to be lost: the connection is dropped, and the row expects the
    // unreachable message in place of any answer.
    Response dropped = Response::data(lookupAnswer("x"));
    dropped.dropAfter = 0;
    QTest::addRow("no connection") << dropped << localized("books.lookupUnreachable");
    QTest::addRow("server error") << Response::error(500, "boom") << localized("books.lookupFailed");
    // The status is 200 but the body does not parse as JSON. That has to read as a failed look-up,
    // with the same text as the 500, and not as a word the dictionary lacks.
    QTest::addRow("garbled answer") << Response::text(200, "{oops", "application/json") << localized("books.lookupFailed");
}

} // namespace

class TstReaderPanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReaderScreenFixture> env;

    // The panel is shown before it is returned, but its answers arrive only when the test lets the
    // event loop run. The host is its parent, so a test need not delete it, though it may do so
    // early, as anAddFinishesAfterThePanelIsGone does.
    VocabSheet *vocabSheet(const QJsonArray &vocab)
    {
        auto *sheet = new VocabSheet(pageWith(vocab), env->services(), env->host.get());
        sheet->resize(400, 800);
        sheet->show();
        return sheet;
    }
    // An empty onSentence is meaningful: the panel then builds no ask button at all, which
    // theAskButtonOnlyWithAnAction checks.
    WordLookupSheet *lookup(const LookupTarget &t, std::function<void()> onSentence = {})
    {
        auto *sheet = new WordLookupSheet(t, env->services(), std::move(onSentence), [] {}, env->host.get());
        sheet->resize(400, 700);
        sheet->show();
        return sheet;
    }

private Q_SLOTS:
    // Qt Test calls this before every test and every data row, so scripted answers, stored words
    // and the last toast do not leak from one row into the next.
    void init() { env = std::make_unique<ReaderScreenFixture>(); }
    // Runs even when a failed QVERIFY has returned from the test early, so the fixture goes away
    // in that case too.
    void cleanup() { env.reset(); }

    // ---- the page's vocabulary ----

    void vocabularyLooksUpEveryUnstoredItemAsStored()
    {
        // The stored spelling differs from the page's "carry on" in case and in its double space,
        // so the match below holds only if both are folded before comparing.
        env->storeWords({wordJson("w1", {{"word", "Carry  ON"}, {"translation", "продолжать"}})});
        env->fake->clearRequests();
        // The standing answer serves when the queue is empty. The two queued answers go out first,
        // in order: take off gets the first, sensible the second, and desert falls through to "not
        // found". This depends on the panel asking in the order of the page.
        env->fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        env->fake->enqueue("GET", "/books/word-lookup",
                           Response::data(lookupAnswer("взлетать", {{"explain", "To leave the ground."}})));
        env->fake->enqueue("GET", "/books/word-lookup",
                           Response::data(lookupAnswer("благоразумный", {{"false_friend_contrast", QJsonObject{{"wrong", "чувствительный"}, {"right", "разумный"}}}})));
        VocabSheet *sheet = vocabSheet({vocabJson("v1", "Take Off", "PHRASAL_VERB"), vocabJson("v2", "carry on", "PHRASAL_VERB"),
                                        vocabJson("v3", "sensible", "FALSE_FRIEND"), vocabJson("v4", "desert")});
        // The badge counts the items of the page, including the one that needed no look-up.
        QCOMPARE(sheet->countBadge()->text(), "4");
        // The stored word answers at once, without a request, and is already added.
        QCOMPARE(sheet->entry("v2"), VocabLookupEntry::available("продолжать"));
        QVERIFY(!sheet->row("v2")->addButton()->isEnabled());
        // Four items but three requests, since "carry on" was answered from the stored words.
        QTRY_COMPARE(env->fake->count("GET", "/books/word-lookup"), 3);
        QTRY_VERIFY(sheet->entry("v4").status == Status::Unknown);
        QTRY_VERIFY(sheet->entry("v1").status == Status::Available && sheet->entry("v3").status == Status::Available);

        const auto sent = env->fake->requests("GET", "/books/word-lookup");
        // The whole target is compared, which pins the parameters and the encoding of the space as
        // %20. The word keeps its capitals here, while the look-up panel sends its key in lower
        // case.
        QVERIFY2(sent.at(0).target.endsWith("/books/word-lookup?category=PHRASAL_VERB&word=Take%20Off"), qPrintable(sent.at(0).target));
        QCOMPARE(sent.at(1).query.value("category"), "FALSE_FRIEND");
        // Without a category of its own to send, desert must leave the parameter out altogether;
        // an empty category would fail this check.
        QVERIFY(!sent.at(2).query.contains("category"));
        QCOMPARE(sheet->row("v1")->statusText(), "взлетать\nTo leave the ground.");
        // A false friend's contrast takes the lines under the translation, the wrong sense with a
        // cross before the right one with a tick.
        QCOMPARE(sheet->row("v3")->statusText(), QString("благоразумный\n\u274C чувствительный\n\u2705 разумный"));
        QCOMPARE(sheet->row("v4")->statusText(), localized("books.wordNotInDictionary"));
        QVERIFY(sheet->row("v1")->addButton()->isEnabled());
    }

    // At the panel's narrowest a row's heading wraps before its add button, so nothing is cut,
    // in either language.
    void rowsFitTheNarrowestPanel_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addRow("English") << false;
        QTest::addRow("Russian") << true;
    }
    void rowsFitTheNarrowestPanel()
    {
        QFETCH(bool, russian);
        Localization::shared().setCurrentLang(russian ? AppLang::ru : AppLang::en);
        // The language belongs to a shared object that init() does not rebuild. A failing QVERIFY
        // returns at once, so only a guard is sure to put English back for the tests that follow.
        const auto restore = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        env->fake->on("GET", "/books/word-lookup", Response::data(lookupAnswer("x")));
        VocabSheet *sheet = vocabSheet({vocabJson("v1", "lonely"), vocabJson("v2", "sensible", "FALSE_FRIEND"),
                                        vocabJson("v3", "a heart of gold", "FIGURATIVE")});
        sheet->resize(300, 800);
        QTRY_VERIFY(sheet->entry("v3").status == Status::Available);
        for (VocabRow *row : sheet->rows()) {
            // The row's right edge is mapped into the panel's coordinates, and retried because the
            // layout may still be settling after the resize and the answers.
            QTRY_VERIFY(row->mapTo(sheet, QPoint(row->width(), 0)).x() <= sheet->width());
            const QRect add = row->addButton()->geometry();
            // QRect::right() is left + width - 1, the last column inside the rectangle. A button
            // at x 260 and 30 wide ends at 289, which still fits a row 290 wide, so the strict
            // comparison is exact.
            QVERIFY(add.right() < row->width());
            const QLabel *term = row->findChild<QLabel *>(QStringLiteral("vocabTerm"));
            // The term may sit inside a nested widget, so its position is mapped to the row first.
            // The button's geometry() is used as it is, which holds only while the button is a
            // direct child of the row.
            QVERIFY(QRect(term->mapTo(row, QPoint()), term->size()).right() < add.left());
        }
        // The one-word row keeps its heading on one line, the kind centred beside the term.
        const VocabRow *lonely = sheet->row("v1");
        // Gives a widget's vertical centre in the row's coordinates. Dividing by 2.0 keeps half
        // pixels: at y 10, heights of 20 and 17 give 20 and 18.5.
        auto middle = [lonely](const char *name) {
            const QWidget *w = lonely->findChild<QWidget *>(QLatin1String(name));
            return w->mapTo(lonely, QPoint()).y() + w->height() / 2.0;
        };
        // One pixel of slack allows for the layout rounding the positions of two labels of
        // different height. A heading that had wrapped would put the centres about a line apart.
        QVERIFY(qAbs(middle("vocabCategory") - middle("vocabTerm")) <= 1);
    }

    void clickingARowOpensItsExampleAndMovesIt()
    {
        env->fake->on("GET", "/books/word-lookup", Response::data(lookupAnswer("x", {{"example", "An example."}})));
        VocabSheet *sheet = vocabSheet({vocabJson("v1", "one"), vocabJson("v2", "two")});
        QTRY_VERIFY(sheet->entry("v2").status == Status::Available);
        // Without a position mouseClick aims at the centre of the widget. A point near the top
        // left corner lands on the row itself, away from the add button at its right.
        QTest::mouseClick(sheet->row("v1"), Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY(sheet->row("v1")->showsExample());
        QVERIFY(sheet->row("v1")->statusText().endsWith("\"An example.\""));
        QTest::mouseClick(sheet->row("v2"), Qt::LeftButton, {}, QPoint(8, 8));
        // At most one example is open at a time: opening the second row closes the first.
        QVERIFY(!sheet->row("v1")->showsExample());
        QVERIFY(sheet->row("v2")->showsExample());
    }

    // The category column chooses the endpoint and the shape of the body: an expression sends
    // phrase and category, a plain word sends word and sourceLang. Both carry the page as source.
    void addingAnItem_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("added");
        QTest::addRow("expression") << "IDIOM" << "/books/add-expression"
                                    << Response::data(QJsonObject{{"translation", "перевод"}})
                                    << QJsonObject{{"phrase", "Spill The Beans"}, {"category", "IDIOM"}, {"source", kPageSource}}
                                    << "Added \"Spill The Beans\" to Words" << true;
        // The answer names the word "x", yet the toast must show "Spill The Beans", so the text
        // has to come from the item that was added and not from the reply.
        QTest::addRow("word") << "" << "/reader/add-word"
                              << Response::json(QJsonObject{{"data", QJsonObject{{"word", "x"}, {"translation", "перевод"}}}})
                              << QJsonObject{{"word", "Spill The Beans"}, {"sourceLang", "en"}, {"source", kPageSource}}
                              << "Added \"Spill The Beans\" to Words" << true;
        // already_exists stands beside data and not inside it, so this body is written out in
        // full. The item still ends up as added; only the toast differs.
        QTest::addRow("word already stored")
            << "" << "/reader/add-word"
            << Response::json(QJsonObject{{"data", QJsonObject{{"word", "x"}, {"translation", "перевод"}}}, {"already_exists", true}})
            << QJsonObject{{"word", "Spill The Beans"}, {"sourceLang", "en"}, {"source", kPageSource}}
            << "\"Spill The Beans\" is already in your Words" << true;
        QTest::addRow("fails") << "" << "/reader/add-word" << Response::error(500, "boom")
                               << QJsonObject{{"word", "Spill The Beans"}, {"sourceLang", "en"}, {"source", kPageSource}}
                               << "Couldn't save that word. Please try again." << false;
    }
    void addingAnItem()
    {
        QFETCH(QString, category);
        QFETCH(QString, path);
        QFETCH(Response, answer);
        QFETCH(QJsonObject, body);
        QFETCH(QString, toast);
        QFETCH(bool, added);
        env->fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        // The delay keeps the add in flight long enough for the second click below to fall within
        // it.
        env->fake->on("POST", path, answer.withDelay(Millis(150)));
        VocabSheet *sheet = vocabSheet({vocabJson("v1", "Spill The Beans", category)});
        QTRY_VERIFY(sheet->entry("v1").status == Status::Unknown);
        // Forgets the look-up and the panel's own load of the words, so that the single GET of
        // /words expected below can only be the reload after the add.
        env->fake->clearRequests();
        QAbstractButton *add = sheet->row("v1")->addButton();
        // A second click while the first add runs sends nothing more.
        QTest::mouseClick(add, Qt::LeftButton);
        // Checked without waiting: the button must be disabled within the click itself, before any
        // answer, or a quick second click could send another request.
        QVERIFY(!add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_COMPARE(env->toastText(), toast);
        QCOMPARE(env->toastIsError(), !added);
        QCOMPARE(env->fake->count("POST", path), 1);
        QCOMPARE(env->fake->requests("POST", path).first().json(), body);
        // A successful add reloads the words and swaps the Unknown entry for the translation from
        // the reply. A failed one does neither, and leaves the button enabled for another attempt.
        if (added) {
            QTRY_COMPARE(env->fake->count("GET", "/words"), 1);
            QCOMPARE(sheet->entry("v1"), VocabLookupEntry::available("перевод"));
            QTRY_VERIFY(!sheet->isAdding("v1"));
            QVERIFY(!add->isEnabled()); // added
        } else {
            QCOMPARE(env->fake->count("GET", "/words"), 0);
            QCOMPARE(sheet->entry("v1").status, Status::Unknown);
            QVERIFY(add->isEnabled());
        }
    }

    void anAddFinishesAfterThePanelIsGone()
    {
        env->fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        env->fake->on("POST", "/reader/add-word",
                      Response::json(QJsonObject{{"data", QJsonObject{{"word", "x"}, {"translation", "y"}}}}).withDelay(Millis(150)));
        QPointer<VocabSheet> sheet = vocabSheet({vocabJson("v1", "lonely")});
        QTRY_VERIFY(sheet->entry("v1").status == Status::Unknown);
        // The panel is deleted before the event loop runs again, so the answer cannot have been
        // handled yet. The toast and the reload after that show the add does not depend on the
        // panel staying alive.
        sheet->add("v1");
        delete sheet;
        QTRY_COMPARE(env->toastText(), "Added \"lonely\" to Words");
        QTRY_COMPARE(env->fake->count("GET", "/words"), 2); // the panel's load, then the forced reload
    }

    // Two items under one id: each card gets its own answer, none keeps spinning.
    void itemsSharingAnIdAreEachAnswered()
    {
        // The answer follows the word asked for, so the order in which the two requests arrive
        // does not matter. The rows are then read by position, as row("v1") could not tell them
        // apart.
        env->fake->handle("GET", "/books/word-lookup", [](const RecordedRequest &r) {
            return Response::data(lookupAnswer(r.query.value("word") == "serious" ? "серьёзный" : "одинокий"));
        });
        VocabSheet *sheet = vocabSheet({vocabJson("v1", "serious"), vocabJson("v1", "lonely")});
        QTRY_VERIFY(!sheet->rows().at(0)->isChecking() && !sheet->rows().at(1)->isChecking());
        QCOMPARE(sheet->rows().at(0)->statusText(), "серьёзный");
        QCOMPARE(sheet->rows().at(1)->statusText(), "одинокий");
    }

    // The dictionary is asked only about the cards on screen, never more than eight at once;
    // scrolling brings the rest.
    void lookUpsGoAFewAtATimeForTheCardsOnScreen()
    {
        QJsonArray vocab;
        for (int i = 0; i < 120; ++i)
            vocab.append(vocabJson(QString("v%1").arg(i), QString("term%1").arg(i)));
        QElapsedTimer clock;
        clock.start();
        QList<qint64> arrivals;
        env->fake->handle("GET", "/books/word-lookup", [&](const RecordedRequest &) {
            arrivals.append(clock.elapsed());
            return Response::data(lookupAnswer("t")).withDelay(Millis(100));
        });
        // Most in flight together: answers leave the fake back end no sooner than 95 ms (a
        // coarse timer) after their request came, and the next request follows an answer. (The
        // network layer itself opens at most six connections to one host.)
        auto mostAtOnce = [&arrivals] {
            qsizetype most = 0;
            for (qint64 t : arrivals)
                most = std::max(most, std::count_if(arrivals.cbegin(), arrivals.cend(), [t](qint64 u) { return u >= t && u < t + 90; }));
            return most;
        };
        VocabSheet *sheet = vocabSheet(vocab);
        // Tall enough to show more cards than the limit on look-ups at once; otherwise the limit
        // would never be reached.
        sheet->resize(400, 2000);
        QScrollArea *scroll = sheet->scrollArea();
        // Lists positions in rows(), not item numbers. A card counts as soon as any part of it
        // overlaps the viewport.
        auto onScreen = [&] {
            QList<int> shown;
            for (int i = 0; i < sheet->rows().size(); ++i) {
                const VocabRow *r = sheet->rows().at(i);
                if (QRect(r->mapTo(scroll->viewport(), QPoint()), r->size()).intersects(scroll->viewport()->rect()))
                    shown.append(i);
            }
            return shown;
        };
        // Both conditions are needed. No look-up is in flight before the first one starts either,
        // so the cards on screen must also have stopped checking.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->lookupsInFlight() == 0 && !onScreen().isEmpty()
                                     && std::none_of(sheet->rows().cbegin(), sheet->rows().cend(), [&](VocabRow *r) {
                                            return r->isChecking() && onScreen().contains(int(sheet->rows().indexOf(r)));
                                        }),
                                 10000);
        const int shown = int(onScreen().size());
        // Guards the test's own set-up: with eight cards or fewer the limit would prove nothing,
        // and with all 120 on screen there would be nothing left to scroll to.
        QVERIFY2(shown > VocabSheet::kMaxInFlight && shown < 120, qPrintable(QString::number(shown)));
        // Cards grow as their answers come, so one looked up at the viewport's edge may have
        // been pushed out of it since.
        QVERIFY2(arrivals.size() >= shown && arrivals.size() <= shown + 2, qPrintable(QString::number(arrivals.size())));
        // The lower bound matters too: look-ups sent strictly one after another would keep under
        // the limit but fail here.
        QVERIFY2(mostAtOnce() > 1 && mostAtOnce() <= VocabSheet::kMaxInFlight, qPrintable(QString::number(mostAtOnce())));
        QVERIFY(sheet->rows().size() < 120); // the cards far below are not built yet

        sheet->resize(400, 600);
        QScrollBar *bar = scroll->verticalScrollBar();
        // The comma expression scrolls again on every poll, because the end of the list can move
        // as cards are built and grow with their answers. Setting the bar once could stop short of
        // item 119.
        QTRY_VERIFY_WITH_TIMEOUT((bar->setValue(bar->maximum()), sheet->entryAt(119).status == Status::Available), 15000);
        // Only the cards near the viewport are kept.
        QVERIFY(!sheet->rowAt(0));
        // entryAt() asks about an item and rowAt() about its card, and rowAt() is null for an item
        // whose card is not built at the moment, as for item 0 above.
        QVERIFY(sheet->rowAt(119) && !sheet->rowAt(119)->isChecking());
        // With 120 items, more arrivals than that would mean some item was asked about twice, for
        // instance after its card was dropped and rebuilt.
        QVERIFY(arrivals.size() <= 120);
        QVERIFY(mostAtOnce() <= VocabSheet::kMaxInFlight);
    }

    void aLongVocabularyIsCutWithANote()
    {
        QJsonArray vocab;
        for (int i = 0; i < 1200; ++i)
            vocab.append(vocabJson(QString("v%1").arg(i), QString("term%1").arg(i)));
        env->fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        VocabSheet *sheet = vocabSheet(vocab);
        // The badge keeps the real total of 1200 while the list stops at kMaxItems, and the note
        // explains the difference between the two.
        QCOMPARE(sheet->countBadge()->text(), "1200");
        QCOMPARE(sheet->itemCount(), VocabSheet::kMaxItems);
        QVERIFY(sheet->limitNote()->isVisibleTo(sheet));
        QCOMPARE(sheet->limitNote()->text(), localized("books.vocabularyCut", {{"shown", 1000}, {"total", 1200}}));
        QTRY_VERIFY(sheet->entryAt(0).status == Status::Unknown);
        // The items that are kept are not all given cards either; cards are built only around the
        // viewport.
        QVERIFY(sheet->rows().size() < 100);
        QVERIFY(!vocabSheet({vocabJson("v1", "one")})->limitNote()->isVisibleTo(sheet));
    }

    // A look-up that fails says so, in words of what went wrong, and can be asked again.
    void aFailedLookUpSaysWhatFailedAndAsksAgain_data() { addLookUpFailures(); }
    void aFailedLookUpSaysWhatFailedAndAsksAgain()
    {
        QFETCH(Response, failure);
        QFETCH(QString, shown);
        // The queued failure is used up by the first look-up, so the retry reaches the standing
        // answer and succeeds.
        env->fake->enqueue("GET", "/books/word-lookup", failure);
        env->fake->on("GET", "/books/word-lookup", Response::data(lookupAnswer("одинокий")));
        VocabSheet *sheet = vocabSheet({vocabJson("v1", "lonely")});
        QTRY_COMPARE(sheet->entry("v1").status, Status::Failed);
        VocabRow *row = sheet->row("v1");
        QCOMPARE(row->statusText(), shown);
        // Guards the texts themselves: if a failure were worded like a missing word, the learner
        // could not tell the two apart and the check above would still pass.
        QVERIFY(shown != localized("books.wordNotInDictionary"));
        QVERIFY(row->retryButton()->isVisibleTo(row));
        // The failure is told in the row alone; a toast for each card would repeat it for every
        // item on screen.
        QCOMPARE(env->toastText(), QString());
        QTest::mouseClick(row->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(row->statusText(), "одинокий");
        QVERIFY(!row->retryButton()->isVisibleTo(row));
        // The first look-up and the click make two requests, so the panel did not retry by itself
        // in between.
        QCOMPARE(env->fake->count("GET", "/books/word-lookup"), 2);
    }

    // ---- the look-up panel ----

    void aStoredWordAnswersWithoutARequest()
    {
        env->storeWords({wordJson("w1", {{"word", "Take  off"}, {"translation", "взлетать"}})});
        env->fake->clearRequests();
        // Tab, line break, outer spaces and capitals all differ from the stored "Take  off"; both
        // come down to the same key, "take off". The category does not stand in the way of the
        // match.
        WordLookupSheet *sheet = lookup(target(" take\tOFF\n", books::VocabCategory::PhrasalVerb));
        // Compared without waiting, since a stored word is answered while the panel is being
        // built.
        QCOMPARE(sheet->status(), Status::Available);
        QCOMPARE(sheet->statusLabel()->text(), "взлетать");
        QVERIFY(sheet->isSaved());
        QVERIFY(sheet->inYourWordsRow()->isEnabled()); // opens the word
        QVERIFY(!sheet->addButton()->isVisibleTo(sheet));
        // A count of zero says little straight after opening the panel, as a request might still
        // be on its way. Another exchange with the back end first gives it time to show up.
        QVERIFY(roundTrip(*env->fake, *env->client));
        QCOMPARE(env->fake->count("GET", "/books/word-lookup"), 0);
    }

    void theLookUpSendsTheKey_data()
    {
        QTest::addColumn<Response>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addRow("found") << Response::data(lookupAnswer("соль")) << int(Status::Available) << "соль";
        // An empty translation and a missing one are different cases: the first is an answer that
        // shows nothing, the second counts as not in the dictionary although found is true.
        QTest::addRow("found, empty translation") << Response::data(lookupAnswer("")) << int(Status::Available) << "";
        QTest::addRow("found, no translation") << Response::data(QJsonObject{{"found", true}}) << int(Status::Unknown)
                                                << localized("books.wordNotInDictionary");
        QTest::addRow("not found") << Response::data(QJsonObject{{"found", false}}) << int(Status::Unknown)
                                   << localized("books.wordNotInDictionary");
    }
    void theLookUpSendsTheKey()
    {
        QFETCH(Response, answer);
        QFETCH(int, status);
        QFETCH(QString, shown);
        env->fake->on("GET", "/books/word-lookup", answer);
        // The key is trimmed, runs of white space become one space and capitals are lowered,
        // giving "salt & pepper + c++". Then & must go out as %26, or it would end the parameter,
        // and + as %2B, as a bare plus is often read as a space.
        WordLookupSheet *sheet = lookup(target("  salt &  pepper\n+ C++ "));
        // The answer cannot be handled before the event loop runs, so the panel must still be
        // checking at this point.
        QCOMPARE(sheet->status(), Status::Checking);
        QTRY_VERIFY(sheet->status() != Status::Checking);
        QCOMPARE(int(sheet->status()), status);
        QCOMPARE(sheet->statusLabel()->text(), shown);
        const auto sent = env->fake->requests("GET", "/books/word-lookup");
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().target.endsWith("/books/word-lookup?word=salt%20%26%20pepper%20%2B%20c%2B%2B"), qPrintable(sent.first().target));
        // The add button is offered for each of these answers: a word the dictionary does not know
        // can be saved as well.
        QVERIFY(sheet->addButton()->isVisibleTo(sheet));
        QVERIFY(!sheet->retryButton()->isVisibleTo(sheet));
        QCOMPARE(env->toastText(), QString());
    }

    // A failed look-up is not an unknown word: it says what failed, and Try Again asks again.
    void theLookUpPanelSaysWhatFailedAndAsksAgain_data() { addLookUpFailures(); }
    void theLookUpPanelSaysWhatFailedAndAsksAgain()
    {
        QFETCH(Response, failure);
        QFETCH(QString, shown);
        env->fake->enqueue("GET", "/books/word-lookup", failure);
        env->fake->on("GET", "/books/word-lookup", Response::data(lookupAnswer("одинокий")));
        WordLookupSheet *sheet = lookup(target("lonely"));
        QTRY_COMPARE(sheet->status(), Status::Failed);
        QCOMPARE(sheet->statusLabel()->text(), shown);
        QVERIFY(sheet->retryButton()->isVisibleTo(sheet));
        QVERIFY(sheet->addButton()->isVisibleTo(sheet)); // the word can still be added
        // The panel's own label tells of the failure, so no toast may repeat it.
        QCOMPARE(env->toastText(), QString());
        QTest::mouseClick(sheet->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->status(), Status::Available);
        QCOMPARE(sheet->statusLabel()->text(), "одинокий");
        QVERIFY(!sheet->retryButton()->isVisibleTo(sheet));
        QCOMPARE(env->fake->count("GET", "/books/word-lookup"), 2);
    }

    void addingFromTheLookUp_data()
    {
        QTest::addColumn<bool>("expression");
        QTest::addColumn<Response>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addRow("expression") << true << Response::data(QJsonObject{{"translation", "под погодой"}})
                                    << "Added \"Under the Weather\" to Words";
        QTest::addRow("word") << false << Response::json(QJsonObject{{"data", QJsonObject{{"word", "x"}, {"translation", "под погодой"}}}})
                              << "Added \"Under the Weather\" to Words";
        // Unlike the vocabulary list, this panel shows no toast when the server already has the
        // word; the row saying it is in your Words is enough.
        QTest::addRow("word already stored")
            << false
            << Response::json(QJsonObject{{"data", QJsonObject{{"word", "x"}, {"translation", "под погодой"}}}, {"already_exists", true}})
            << "";
    }
    void addingFromTheLookUp()
    {
        QFETCH(bool, expression);
        QFETCH(Response, answer);
        QFETCH(QString, toast);
        const QString path = expression ? "/books/add-expression" : "/reader/add-word";
        env->fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        env->fake->on("POST", path, answer.withDelay(Millis(100)));
        WordLookupSheet *sheet = lookup(target("Under the Weather", expression ? std::optional(books::VocabCategory::Idiom) : std::nullopt));
        QTRY_COMPARE(sheet->status(), Status::Unknown);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        // The first add is still held back by the 100 ms delay, so this click must be ignored,
        // which the count of one POST confirms.
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        // Being saved and having finished adding are separate states. The checks on the reload and
        // the toast wait for both.
        QTRY_VERIFY(sheet->isSaved());
        QTRY_VERIFY(!sheet->isAdding());
        QCOMPARE(env->fake->count("POST", path), 1);
        const QJsonObject body = env->fake->requests("POST", path).first().json();
        // The word is saved as it was selected, with its capitals; the lowered key serves the
        // look-up only.
        QCOMPARE(body.value(expression ? "phrase" : "word").toString(), "Under the Weather");
        QCOMPARE(body.value("source").toObject(), kPageSource);
        QCOMPARE(sheet->statusLabel()->text(), "под погодой");
        QCOMPARE(env->toastText(), toast);
        QCOMPARE(env->fake->count("GET", "/words"), 1); // the forced reload
        QVERIFY(sheet->inYourWordsRow()->isVisibleTo(sheet));
    }

    void aFailedAddOffersTheButtonAgain()
    {
        env->fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        env->fake->on("POST", "/reader/add-word", Response::error(500, "x"));
        WordLookupSheet *sheet = lookup(target("lonely"));
        QTRY_COMPARE(sheet->status(), Status::Unknown);
        sheet->addToWords();
        QTRY_COMPARE(env->toastText(), "Couldn't save that word. Please try again.");
        QVERIFY(env->toastIsError());
        // The button's return is waited for apart from the toast, so the test does not depend on
        // which of the two comes first.
        QTRY_VERIFY(sheet->addButton()->isEnabled());
        QVERIFY(!sheet->isSaved());
    }

    void linkingAStoredWordToThePage_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::addRow("linked") << true;
        QTest::addRow("fails") << false;
    }
    void linkingAStoredWordToThePage()
    {
        QFETCH(bool, succeeds);
        // The word is stored, but from a page other than p1. That is what makes the panel offer to
        // link it to this page.
        const QJsonObject other{{"kind", "book"}, {"book_id", "b2"}, {"page_id", "p9"}};
        env->storeWords({wordJson("w1", {{"word", "lonely"}, {"sources", QJsonArray{other}}})});
        WordLookupSheet *sheet = lookup(target("Lonely"));
        QVERIFY(sheet->sourcesView());
        QVERIFY(sheet->linkButton() && sheet->linkButton()->isVisibleTo(sheet));
        env->fake->clearRequests();
        const QJsonObject here{{"kind", "book"}, {"book_id", "b1"}, {"page_id", "p1"}};
        if (succeeds) {
            env->fake->on("POST", "/words/:id/sources", Response::data(QJsonArray{other, here}).withDelay(Millis(50)));
            // The reload after linking must bring the word back with both sources. Were the old
            // list served again, the word would seem unlinked and the button would stay.
            env->fake->on("GET", "/words", Response::data(QJsonArray{wordJson("w1", {{"word", "lonely"}, {"sources", QJsonArray{other, here}}})}));
        } else {
            env->fake->on("POST", "/words/:id/sources", Response::error(500, "x"));
        }
        QTest::mouseClick(sheet->linkButton(), Qt::LeftButton);
        QVERIFY(!sheet->linkButton()->isEnabled());
        QTRY_VERIFY(!sheet->isLinking());
        // The answer is registered under the pattern with :id, while the requests are looked up by
        // their real path, which also checks that the right word was linked.
        QCOMPARE(env->fake->count("POST", "/words/w1/sources"), 1);
        QCOMPARE(env->fake->requests("POST", "/words/w1/sources").first().json(), (QJsonObject{{"source", kPageSource}}));
        if (succeeds) {
            // Success is quiet: the words are reloaded once and the button goes away. A failure
            // shows a toast and gives the button back for another try.
            QCOMPARE(env->fake->count("GET", "/words"), 1);
            QCOMPARE(env->toastText(), QString());
            QVERIFY(!sheet->linkButton()->isVisibleTo(sheet));
        } else {
            QCOMPARE(env->toastText(), "Couldn't link the word. Please try again.");
            QVERIFY(sheet->linkButton()->isVisibleTo(sheet) && sheet->linkButton()->isEnabled());
        }
    }

    void theAskButtonOnlyWithAnAction()
    {
        env->fake->on("GET", "/books/word-lookup", Response::data(QJsonObject{{"found", false}}));
        // Without an action the button is not hidden but absent, so callers have to check
        // askButton() for null.
        QVERIFY(!lookup(target("a"))->askButton());
        int asked = 0;
        WordLookupSheet *sheet = lookup(target("b"), [&asked] { ++asked; });
        QTest::mouseClick(sheet->askButton(), Qt::LeftButton);
        QCOMPARE(asked, 1);
    }

    // "Link to This Page" and "Ask AI About This Word" below it both span the panel.
    void theLinkAndAskButtonsSpanThePanel()
    {
        const QJsonObject other{{"kind", "book"}, {"book_id", "b2"}, {"page_id", "p9"}};
        env->storeWords({wordJson("w1", {{"word", "lonely"}, {"sources", QJsonArray{other}}})});
        WordLookupSheet *sheet = lookup(target("Lonely"), [] {});
        QAbstractButton *link = sheet->linkButton();
        QAbstractButton *ask = sheet->askButton();
        QVERIFY(link && link->isVisibleTo(sheet) && ask);
        // A button left at its natural size would equal its size hint. Being more than 40 pixels
        // wider shows that it was stretched to the panel.
        QTRY_VERIFY(ask->width() > ask->sizeHint().width() + 40);
        QTRY_COMPARE(link->width(), ask->width());
        // Equal widths alone would still allow one button to be shifted, so the left edges are
        // compared too, both in the panel's coordinates.
        QCOMPARE(link->mapTo(sheet, QPoint(0, 0)).x(), ask->mapTo(sheet, QPoint(0, 0)).x());
    }

    void theInYourWordsRowOpensTheWord()
    {
        env->storeWords({wordJson("w1", {{"word", "lonely"}})});
        WordLookupSheet *sheet = lookup(target("lonely"));
        QTest::mouseClick(sheet->inYourWordsRow(), Qt::LeftButton);
        // The word's own sheet must exist as soon as the click returns; nothing here waits for a
        // request.
        QVERIFY(sheet->wordSheet());
        QCOMPARE(sheet->wordSheet()->content()->findChild<QLabel *>("sheetTitle")->text(), "lonely");
        sheet->wordSheet()->close();
    }
};

// Supplies main() with an application object, which the widgets need. As the Q_OBJECT class is
// defined in a source file, its moc output has to be included after the class, under this file's
// own base name.
QTEST_MAIN(TstReaderPanels)
#include "tst_readerpanels.moc"
