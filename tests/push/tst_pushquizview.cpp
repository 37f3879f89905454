/*
 * Drives the quiz sheet with mouse and key events and checks what its widgets, the model and the
 * fake backend show for it. open() builds the sheet over the fixture's services with a fixed
 * random source, and play() answers the current round through that round's own view, then advances
 * the virtual clock by 900 ms to bring up the next. Most tests load the store before opening,
 * since a sheet opened on an unloaded list first waits for it. Keyboard tests also activate the
 * window, because focus is given only in an active one.
 */
#include "support/TestServices.h"
#include "BackendFixture.h"
#include "TaskRunner.h"
#include "words/WordFixture.h"

#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/time/Clock.h"
#include "platform/Feedback.h"
#include "push/ui/PushQuizView.h"
#include "push/ui/QuizRounds.h"
#include "push/ui/QuizTile.h"
#include "ui/Buttons.h"
#include "ui/GameResultView.h"
#include "ui/ProgressStrip.h"
#include "ui/Sheets.h"
#include "ui/fox/FoxMascot.h"
#include "ui/fox/FoxReaction.h"
#include "words/PracticeReporter.h"
#include "words/WordsStore.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

using namespace vesk;
using namespace vesk::test;
using namespace vesk::push;
using namespace vesk::push::ui;
using Kind = PushQuizRound::Kind;
using namespace std::chrono_literals;

namespace {

// word and translation are inserted last, so they win over the same keys in extra.
QJsonObject entry(const QString &id, const QString &word, const QString &translation, QJsonObject extra = {})
{
    extra.insert("word", word);
    extra.insert("translation", translation);
    return wordJson(id, extra);
}

QJsonArray garden()
{
    // The origin carries outer spaces and a tab on purpose: the judge card must show it trimmed.
    // Four words give "apple" three foreign meanings, enough for a pairs round of four.
    return {entry("1", "apple", "яблоко", {{"origin", "  The Hobbit\t"}}), entry("2", "pear", "груша"),
            entry("3", "plum", "слива"), entry("4", "cherry", "вишня")};
}

// Sends a whole drag at once: press, a move to the midpoint, a move to the end, release.
// sendEvent() delivers each event before it returns, so the result can be checked right after the
// call. With equal points this amounts to a click.
void drag(QWidget *w, QPointF from, QPointF to)
{
    auto send = [w](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    // The buttons value is the state after the event, so the release reports none held.
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

} // namespace

class TestPushQuizView : public QObject, protected BackendFixture
{
    Q_OBJECT

    std::unique_ptr<VirtualClock> clock;
    std::unique_ptr<ScopedClock> scoped;
    std::unique_ptr<vesk::ui::FoxReaction> fox;
    std::unique_ptr<words::WordsStore> store;
    std::unique_ptr<words::PracticeReporter> practice;
    // Lives as long as the test object, like dismissed below, so init() has to clear both for each
    // test.
    platform::RecordingFeedback feedback;
    int dismissed = 0;
    // Owns the whole sheet. The view pointers that open() returns belong to it and are dead once
    // the sheet is reset or opened again.
    std::unique_ptr<vesk::ui::NavStack> sheet;

    // Opens the sheet for a term and returns the quiz page at the bottom of its stack. With
    // withList false the view gets no word store at all, which is a different case from a store
    // that lacks the term.
    PushQuizView *open(const QString &term, quint32 coin = 0, bool withList = true)
    {
        PushQuizSheetServices s;
        s.client = client.get();
        s.words = withList ? store.get() : nullptr;
        s.defaults = &testDefaults();
        s.fox = fox.get();
        s.feedback = &feedback;
        s.dismiss = [this] { ++dismissed; };
        s.quiz.practice = practice.get();
        // Shuffles move the last item first; the judge's coin is `coin`.
        s.quiz.random = [coin](quint32 bound) { return bound == 2 ? coin : 0u; };
        sheet.reset(PushQuizView::makeSheet(term, s));
        sheet->resize(600, 680);
        sheet->show();
        auto *view = qobject_cast<PushQuizView *>(sheet->page(0));
        return view;
    }
    // Gives null when the current round is shown by another kind of view, so a test can also use
    // it to check which round is up.
    template<typename T>
    T *round(PushQuizView *view)
    {
        return qobject_cast<T *>(view->roundView());
    }
    // Plays the current round through its view, right or wrong.
    void play(PushQuizView *view, bool right)
    {
        PushQuizModel &m = *view->model();
        // A copy, so the expected answers stay at hand while the clicks change the model.
        const PushQuizRound r = *m.currentRound();
        switch (r.kind) {
        case Kind::Arrange: {
            auto *v = round<ArrangeRoundView>(view);
            // Positions in tokens are also indexes into poolTiles(): a placed tile stays in the
            // pool, disabled, so the indexes do not shift as letters are placed. A repeated letter
            // takes its first position not yet used.
            QList<int> order;
            for (const QString &letter : r.answer)
                for (int p = 0; p < r.tokens.size(); ++p)
                    if (r.tokens.at(p) == letter && !order.contains(p)) {
                        order << p;
                        break;
                    }
            if (!right) {
                std::reverse(order.begin(), order.end());
                for (int p : order)
                    QTest::mouseClick(v->poolTiles().at(p), Qt::LeftButton);
                // Taking back a single letter is enough to clear the flag; the loop below then
                // empties the rest. The placed tiles are asked for anew each time because the list
                // shrinks with each click.
                QTest::mouseClick(v->placedTiles().first(), Qt::LeftButton);
                QVERIFY(!m.hasMistakeThisRound());
                // The point is kept: a wrong arrangement is undone by taking letters back.
                while (!v->placedTiles().isEmpty())
                    QTest::mouseClick(v->placedTiles().first(), Qt::LeftButton);
                std::reverse(order.begin(), order.end());
            }
            for (int p : order)
                QTest::mouseClick(v->poolTiles().at(p), Qt::LeftButton);
            break;
        }
        case Kind::Judge: {
            auto *v = round<JudgeRoundView>(view);
            // The wrong button leaves the round open, so the right one can still be pressed
            // afterwards, but the point is lost.
            if (!right)
                QTest::mouseClick(r.isMatch ? v->noButton() : v->yesButton(), Qt::LeftButton);
            QTest::mouseClick(r.isMatch ? v->yesButton() : v->noButton(), Qt::LeftButton);
            break;
        }
        case Kind::Pairs: {
            auto *v = round<PairsRoundView>(view);
            if (!right) {
                // Pairs the first word with a neighbouring meaning, wrapping at the end so the
                // index stays valid. The right pairs follow at once, without waiting for the flash
                // to end.
                QTest::mouseClick(v->leftTiles().at(0), Qt::LeftButton);
                QTest::mouseClick(v->rightTiles().at((r.match.at(0) + 1) % r.right.size()), Qt::LeftButton);
            }
            for (int i = 0; i < r.left.size(); ++i) {
                QTest::mouseClick(v->leftTiles().at(i), Qt::LeftButton);
                QTest::mouseClick(v->rightTiles().at(r.match.at(i)), Qt::LeftButton);
            }
            break;
        }
        case Kind::Type: {
            auto *v = round<TypeRoundView>(view);
            // Return on an empty field counts as a wrong answer. Typing afterwards clears the flag
            // before the word is checked.
            if (!right)
                QTest::keyClick(v->field(), Qt::Key_Return);
            QTest::keyClicks(v->field(), m.word()->word);
            QTest::keyClick(v->field(), Qt::Key_Return);
            break;
        }
        }
        QVERIFY(m.answered());
        // The pause after a solved round; when it has passed, the next round's view or the result
        // is up, and the old round view must not be used.
        clock->advance(900ms);
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<VirtualClock>();
        scoped = std::make_unique<ScopedClock>(*clock);
        fox = std::make_unique<vesk::ui::FoxReaction>([](vesk::FoxMood) {});
        QVERIFY(startBackend());
        store = std::make_unique<words::WordsStore>(*client);
        practice = std::make_unique<words::PracticeReporter>(*client, *store);
        // Only the reply is set; the list is not loaded here, so that a test can open the sheet
        // before the words arrive. A test that needs another list sets its own reply before
        // loading.
        fake->on("GET", "/words", Response::data(garden()));
        fake->on("POST", "/practice/:id", Response::data(QJsonObject{{"word", entry("1", "apple", "яблоко")}, {"gain", 1}}));
        feedback.clear();
        dismissed = 0;
    }
    void cleanup()
    {
        // The sheet goes first, since its view works with raw pointers to the store, reporter,
        // client and fox that are dropped after it.
        sheet.reset();
        practice.reset();
        store.reset();
        stopBackend();
        fox.reset();
        scoped.reset();
        clock.reset();
    }

    void itWaitsForTheListThenStarts()
    {
        PushQuizView *view = open("Apple");
        // Nothing has loaded the store yet, so the view has to ask for the list itself. The count
        // below shows that it does so once.
        QCOMPARE(view->screen(), PushQuizView::Screen::Waiting);
        QTRY_COMPARE(view->screen(), PushQuizView::Screen::Running);
        QCOMPARE(fake->count("GET", "/words"), 1);
        QCOMPARE(view->header()->text().contains("1</b>"), true);
        QCOMPARE(view->progress()->fraction(), 0.0);
        QVERIFY(round<ArrangeRoundView>(view));
        QCOMPARE(fox->mood(), vesk::FoxMood::Wave);
    }

    void anUnknownTermShowsItsWordScreen_data()
    {
        QTest::addColumn<bool>("withList");
        QTest::addRow("not among the words") << true;
        QTest::addRow("no word list") << false;
    }
    void anUnknownTermShowsItsWordScreen()
    {
        QFETCH(bool, withList);
        // The list is loaded in both rows, so the word screen comes up at once without a waiting
        // state.
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open("Serendipity ", 0, withList);
        QCOMPARE(view->screen(), PushQuizView::Screen::WordScreen);
        QVERIFY(view->wordScreen());
        QVERIFY(view->wordScreen()->isVisible());
        // Far longer than the pause between rounds, so a report wrongly started for this term
        // would have had its chance.
        clock->advance(5s);
        QCOMPARE(fake->count("POST", "/practice/:id"), 0);
        // The load above made at least one request, so the loop below has something to look at.
        QCOMPARE(fake->requests().size() >= 1, true);
        for (const auto &r : fake->requests())
            QVERIFY(!r.path.startsWith("/practice"));
    }

    void theResultFollowsTheScore_data()
    {
        QTest::addColumn<QList<bool>>("rounds");
        QTest::addColumn<int>("score");
        QTest::addColumn<vesk::FoxMood>("mood");
        QTest::addColumn<QString>("subtitleKey");
        QTest::addRow("3") << QList<bool>{true, true, true} << 3 << vesk::FoxMood::Happy << "pushQuiz.doneGood";
        // A mistake in the judge round costs its point, leaving two of three. Two points still get
        // the good subtitle, but the mood is Idle; one point gets Sad and the bad subtitle.
        QTest::addRow("2") << QList<bool>{true, false, true} << 2 << vesk::FoxMood::Idle << "pushQuiz.doneGood";
        QTest::addRow("1") << QList<bool>{true, false, false} << 1 << vesk::FoxMood::Sad << "pushQuiz.doneBad";
    }
    void theResultFollowsTheScore()
    {
        QFETCH(QList<bool>, rounds);
        QFETCH(int, score);
        QFETCH(vesk::FoxMood, mood);
        QFETCH(QString, subtitleKey);
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open("apple");
        QCOMPARE(view->screen(), PushQuizView::Screen::Running);
        for (int r = 0; r < 3; ++r) {
            if (r == 2) {
                QVERIFY(view->header()->text().contains("3</b>"));
                QVERIFY(view->header()->text().contains(" / 3"));
                // The bar counts finished rounds while the header names the current one, so during
                // round 3 it stands at two thirds.
                QCOMPARE(view->progress()->fraction(), 2.0 / 3.0);
            }
            play(view, rounds.at(r));
        }
        QCOMPARE(view->model()->score(), score);
        QCOMPARE(view->screen(), PushQuizView::Screen::Done);
        auto *result = view->doneView()->findChild<vesk::ui::GameResultView *>();
        QVERIFY(result);
        QCOMPARE(result->result().mood, mood);
        const LocalizedArgs args{{"score", score}, {"total", 3}, {"word", "apple"}};
        QCOMPARE(result->result().subtitle, localized(subtitleKey, args));
        // Success feedback goes with the point, not with solving: in the row with score 2 all
        // three rounds are solved in the end, yet only two successes are recorded. Errors follow
        // each mistake.
        QCOMPARE(feedback.successes, score);
        QCOMPARE(feedback.errors, view->model()->mistakes());
        QTest::mouseClick(result->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(dismissed, 1);
        // Closing the sheet must not drop the report or send it twice.
        QTRY_COMPARE(fake->count("POST", "/practice/1"), 1);
    }

    void theWordLinkOpensTheStoredWordAndBackStartsAgain()
    {
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open("  Apple");
        for (int r = 0; r < 3; ++r)
            play(view, true);
        QCOMPARE(view->screen(), PushQuizView::Screen::Done);
        // Opens the word on top of the quiz in the same stack. The title is the stored "apple",
        // not the term "  Apple" the sheet was opened with.
        QTest::mouseClick(view->openWordButton(), Qt::LeftButton);
        QCOMPARE(sheet->depth(), 2);
        QVERIFY(sheet->currentPage()->findChild<QLabel *>("sheetTitle"));
        QCOMPARE(sheet->currentPage()->findChild<QLabel *>("sheetTitle")->text(), QStringLiteral("apple"));
        // Coming back does not return to the result: the quiz starts over at its first round with
        // no points.
        QVERIFY(sheet->pop());
        QCOMPARE(view->screen(), PushQuizView::Screen::Running);
        QCOMPARE(view->model()->index(), 0);
        QCOMPARE(view->model()->score(), 0);
    }

    void buildTheWordTiles()
    {
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open("apple");
        auto *v = round<ArrangeRoundView>(view);
        QCOMPARE(v->poolTiles().size(), 5);
        QVERIFY(v->placedTiles().isEmpty());
        // The area keeps its height with no letter placed, so the layout below does not jump when
        // the first one lands.
        QVERIFY(v->answerArea()->height() >= 64 + 24);
        QTest::mouseClick(v->poolTiles().at(2), Qt::LeftButton);
        QCOMPARE(v->placedTiles().size(), 1);
        // A used letter stays in its place in the pool, dimmed and disabled, and becomes usable
        // again when the placed tile is clicked.
        QVERIFY(!v->poolTiles().at(2)->isEnabled());
        QCOMPARE(v->poolTiles().at(2)->dimmed(), 0.25);
        QTest::mouseClick(v->placedTiles().first(), Qt::LeftButton);
        QVERIFY(v->placedTiles().isEmpty());
        QVERIFY(v->poolTiles().at(2)->isEnabled());
        QCOMPARE(v->poolTiles().at(2)->dimmed(), 1.0);
    }

    // Typing builds the word: a letter places the first unused tile of that letter, in any case,
    // and a space a space tile; neither presses the tile that has the focus.
    void buildTheWordByKeys_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("focused"); // the tile given the focus first
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("built");
        // Space would normally press the focused button and place "f". Here it has to place a
        // space tile instead, and in the next row, with no such tile, it has to do nothing.
        QTest::addRow("a space on a letter") << "look forward to" << "f" << " " << " ";
        QTest::addRow("a space with no space tile") << "apple" << "p" << " " << "";
        QTest::addRow("letters in any case") << "look forward to" << "f" << "LoO" << "loo";
        QTest::addRow("a letter not in the word") << "apple" << "a" << "z" << "";
        // "apple" has one a, so the second key finds no unused tile and is ignored.
        QTest::addRow("a letter used up") << "apple" << "a" << "aa" << "a";
        QTest::addRow("the whole word") << "look forward to" << "t" << "look forward to" << "look forward to";
    }
    void buildTheWordByKeys()
    {
        QFETCH(QString, word);
        QFETCH(QString, focused);
        QFETCH(QString, typed);
        QFETCH(QString, built);
        QJsonArray list = garden();
        list.append(entry("5", "look forward to", "ждать с нетерпением"));
        // Replaces the reply set in init(), so it has to come before the load.
        fake->on("GET", "/words", Response::data(list));
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open(word);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        auto *v = round<ArrangeRoundView>(view);
        QVERIFY(v);
        // The round opens with the keyboard on its first letter.
        QTRY_COMPARE(QApplication::focusWidget(), v->poolTiles().first());
        for (QuizTile *tile : v->poolTiles())
            if (tile->text() == focused) {
                tile->setFocus(Qt::TabFocusReason);
                break;
            }
        QCOMPARE(qobject_cast<QuizTile *>(QApplication::focusWidget())->text(), focused);
        // The focus widget is looked up for each key because a placed tile is disabled and cannot
        // keep the focus. The cast to Latin-1 is enough, as the typed strings are plain ASCII.
        for (const QChar c : typed) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            // The keyboard stays in the round.
            QVERIFY(v->isAncestorOf(QApplication::focusWidget()));
        }
        const PushQuizModel &m = *view->model();
        QString placed;
        for (const int p : m.built())
            placed += m.currentRound()->tokens.at(p);
        QCOMPARE(placed, built);
        QCOMPARE(v->placedTiles().size(), built.size());
        // Only the row that types the whole phrase solves the round; part of a word is neither an
        // answer nor a mistake.
        QCOMPARE(m.answered(), built == word);
        QVERIFY(!m.hasMistakeThisRound());
    }

    // Backspace takes back the last letter placed, a wrong word's too, one at a time until none
    // is left; the letters typed again then solve the round.
    void backspaceTakesBackTheLastLetter()
    {
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open("apple");
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        auto *v = round<ArrangeRoundView>(view);
        QVERIFY(v);
        QTRY_COMPARE(QApplication::focusWidget(), v->poolTiles().first());
        const PushQuizModel &m = *view->model();
        const auto placed = [&m] {
            QString out;
            for (const int p : m.built())
                out += m.currentRound()->tokens.at(p);
            return out;
        };
        // The five letters of "apple" in a wrong order, so the board is full and the answer is
        // judged and flagged.
        QTest::keyClicks(QApplication::focusWidget(), "pplea");
        QVERIFY(m.hasMistakeThisRound());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QCOMPARE(placed(), "pple");
        QVERIFY(!m.hasMistakeThisRound());
        // Four letters are left, so the fifth Backspace finds none to take back; it must do
        // nothing and leave the focus in the round.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            // The keyboard stays in the round.
            QVERIFY(v->isAncestorOf(QApplication::focusWidget()));
        }
        QCOMPARE(placed(), "");
        QCOMPARE(v->placedTiles().size(), 0);
        QTest::keyClicks(QApplication::focusWidget(), "apple");
        QVERIFY(m.answered());
    }

    // The whole quiz from the keyboard: each round opens with the keyboard on its answer (the
    // first letter, No, the first word to pair, the field), never on what would close the quiz,
    // and the result opens on Finish, which Enter presses.
    void eachRoundOpensOnItsAnswer_data()
    {
        QTest::addColumn<QJsonArray>("list");
        QTest::addRow("build, judge, pair") << garden();
        // With a single word there is nothing to pair, so this row covers the typed round, and the
        // two rows together reach all four kinds.
        QTest::addRow("build, judge, type") << QJsonArray{entry("1", "apple", "яблоко")};
    }
    void eachRoundOpensOnItsAnswer()
    {
        QFETCH(QJsonArray, list);
        fake->on("GET", "/words", Response::data(list));
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open("apple");
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        PushQuizModel &m = *view->model();
        const auto focus = [] { return QApplication::focusWidget(); };
        for (int r = 0; r < 3; ++r) {
            const PushQuizRound round = *m.currentRound();
            switch (round.kind) {
            case Kind::Arrange: {
                // The local variable round hides the method template of that name, hence this->.
                auto *v = this->round<ArrangeRoundView>(view);
                QTRY_COMPARE(focus(), v->poolTiles().first());
                for (const QChar c : m.word()->word)
                    QTest::keyClick(focus(), c.toLatin1());
                break;
            }
            case Kind::Judge: {
                auto *v = this->round<JudgeRoundView>(view);
                QTRY_COMPARE(focus(), v->noButton());
                // The focus starts on No, and one Tab moves it to Yes. Space then presses
                // whichever button is focused.
                if (round.isMatch)
                    QTest::keyClick(focus(), Qt::Key_Tab);
                QCOMPARE(focus(), round.isMatch ? v->yesButton() : v->noButton());
                QTest::keyClick(focus(), Qt::Key_Space);
                break;
            }
            case Kind::Pairs: {
                auto *v = this->round<PairsRoundView>(view);
                QTRY_COMPARE(focus(), v->leftTiles().first());
                for (int i = 0; i < round.left.size(); ++i) {
                    // Each match hands the keyboard to the next word to pair.
                    QCOMPARE(focus(), v->leftTiles().at(i));
                    QTest::keyClick(focus(), Qt::Key_Space);
                    // The test moves the focus to the meaning itself; what is under test is the
                    // way back, to the next word, after Space completes the pair.
                    v->rightTiles().at(round.match.at(i))->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(focus(), Qt::Key_Space);
                }
                break;
            }
            case Kind::Type: {
                auto *v = this->round<TypeRoundView>(view);
                QTRY_COMPARE(focus(), v->field());
                QTest::keyClicks(focus(), m.word()->word);
                QTest::keyClick(focus(), Qt::Key_Return);
                break;
            }
            }
            QVERIFY(m.answered());
            clock->advance(900ms);
        }
        QCOMPARE(view->screen(), PushQuizView::Screen::Done);
        QCOMPARE(m.score(), 3);
        auto *result = view->doneView()->findChild<vesk::ui::GameResultView *>();
        QVERIFY(result);
        // Focus may arrive through the event loop, so the test waits for it. Sending Return
        // earlier could hit another widget.
        QTRY_COMPARE(focus(), result->actionButton());
        QTest::keyClick(focus(), Qt::Key_Return);
        QTRY_COMPARE(dismissed, 1);
    }

    void judgeBySwipe_data()
    {
        QTest::addColumn<QPointF>("move");
        QTest::addColumn<int>("answer"); // -1 none, 0 no, 1 yes
        // A swipe answers only when it goes more than 80 px sideways: 80 does nothing, 80.5
        // answers. The last two rows show that vertical movement does not matter, since 90 px
        // sideways counts even with 200 px down or up.
        QTest::addRow("80 right") << QPointF(80, 0) << -1;
        QTest::addRow("80 left") << QPointF(-80, 0) << -1;
        QTest::addRow("80.5 right") << QPointF(80.5, 0) << 1;
        QTest::addRow("80.5 left") << QPointF(-80.5, 0) << 0;
        QTest::addRow("39 px") << QPointF(39, 0) << -1;
        QTest::addRow("click") << QPointF(0, 0) << -1;
        QTest::addRow("mostly down, 90 right") << QPointF(90, 200) << 1;
        QTest::addRow("mostly up, 90 left") << QPointF(-90, -200) << 0;
    }
    void judgeBySwipe()
    {
        QFETCH(QPointF, move);
        QFETCH(int, answer);
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open("apple", 0); // the judge shows the own meaning: yes is right
        play(view, true);
        auto *v = round<JudgeRoundView>(view);
        QVERIFY(v);
        QCOMPARE(v->originLabel()->text(), QStringLiteral("The Hobbit"));
        // Starts at the middle of the card's width, so swipes to either side begin from the same
        // place.
        const QPointF start(v->card()->width() / 2.0, 60);
        drag(v->card(), start, start + move);
        PushQuizModel &m = *view->model();
        if (answer == -1) {
            QVERIFY(!m.answered());
            QCOMPARE(m.mistakes(), 0);
        } else if (answer == 1) {
            QVERIFY(m.answered());
        } else {
            // With coin 0 the card shows the word's own meaning, so a swipe to No is a wrong
            // answer: it costs a mistake and the round stays open.
            QCOMPARE(m.mistakes(), 1);
            QVERIFY(v->tryAgain()->isVisibleTo(v));
        }
    }

    void typeTheWord()
    {
        // Only "apple" in the list: the third round is typed.
        fake->on("GET", "/words", Response::data(QJsonArray{entry("1", "apple", "яблоко")}));
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open("apple");
        play(view, true);
        play(view, true);
        auto *v = round<TypeRoundView>(view);
        QVERIFY(v);
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.get()));
        QVERIFY(v->field()->text().isEmpty());
        QTRY_VERIFY(v->field()->hasFocus());
        // The button is disabled for an empty or blank field, but Return is still accepted there
        // and counts as a mistake, as the next step shows.
        QVERIFY(!v->checkButton()->isEnabled());

        QTest::keyClick(v->field(), Qt::Key_Return);
        PushQuizModel &m = *view->model();
        QCOMPARE(m.mistakes(), 1);
        QVERIFY(v->field()->text().isEmpty());
        QVERIFY(v->field()->hasFocus());
        QVERIFY(v->tryAgain()->isVisibleTo(v));
        // Any edit clears the flag, even spaces, but a field with only spaces still cannot be
        // checked by the button.
        QTest::keyClicks(v->field(), "  ");
        QVERIFY(!m.hasMistakeThisRound());
        QVERIFY(!v->checkButton()->isEnabled());
        // The field now holds "  Apple "; case and outer spaces are ignored when it is compared
        // with "apple".
        QTest::keyClicks(v->field(), "Apple ");
        QVERIFY(v->checkButton()->isEnabled());
        QTest::mouseClick(v->checkButton(), Qt::LeftButton);
        QVERIFY(m.answered());
        // The earlier mistake was cleared by typing, so this round earns its point too.
        QCOMPARE(m.score(), 3);
        QVERIFY(!v->checkButton()->isEnabled());
        QCOMPARE(v->checkButton()->text(), localized("pushQuiz.correct"));
        QVERIFY(!v->field()->isEnabled());
    }

    void pairTilesShowTheirState()
    {
        QVERIFY(run(store->load()).ok());
        PushQuizView *view = open("apple");
        play(view, true);
        play(view, true);
        auto *v = round<PairsRoundView>(view);
        QVERIFY(v);
        const PushQuizRound r = *view->model()->currentRound();
        using S = PairsRoundView::TileState;
        QTest::mouseClick(v->leftTiles().at(0), Qt::LeftButton);
        QCOMPARE(v->leftState(0), S::Selected);
        QTest::mouseClick(v->rightTiles().at((r.match.at(0) + 1) % r.right.size()), Qt::LeftButton);
        QCOMPARE(v->leftState(0), S::Wrong);
        // A wrong tile only shows its state: it stays enabled, so the player can try again before
        // the 600 ms are over.
        QVERIFY(v->leftTiles().at(0)->isEnabled());
        clock->advance(600ms);
        QCOMPARE(v->leftState(0), S::Idle);
        QTest::mouseClick(v->leftTiles().at(0), Qt::LeftButton);
        QTest::mouseClick(v->rightTiles().at(r.match.at(0)), Qt::LeftButton);
        QCOMPARE(v->leftState(0), S::Matched);
        QCOMPARE(v->rightState(r.match.at(0)), S::Matched);
        // Both sides of a finished pair are disabled, so neither can be picked again.
        QVERIFY(!v->leftTiles().at(0)->isEnabled());
        QVERIFY(!v->rightTiles().at(r.match.at(0))->isEnabled());
    }
};

// These tests create widgets, so the main function has to set up a QApplication. The moc include
// below serves the Q_OBJECT class defined in this source file.
QTEST_MAIN(TestPushQuizView)
#include "tst_pushquizview.moc"
