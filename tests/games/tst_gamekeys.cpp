#include "GameFixture.h"
#include "support/KeyboardWalk.h"

#include "games/ui/FillBlankGame.h"
#include "games/ui/GameScreen.h"
#include "games/ui/GamesView.h"
#include "games/ui/QuizGame.h"
#include "games/ui/TapWordGame.h"
#include "games/ui/TimerChallengeGame.h"
#include "games/ui/WordGuessGame.h"
#include "games/ui/WordMatchGame.h"
#include "ui/AnswerOption.h"
#include "ui/GameResultView.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

using namespace vesk;
using namespace vesk::games;
using namespace vesk::games::ui;
using namespace vesk::test;
using namespace std::chrono_literals;

namespace {

// A window with the game above a focusable button, as the tab bar stands below a game: the
// next stop of the focus chain once the game's own controls are passed.
template<typename Game>
struct Window
{
    QWidget window;
    Game *game;
    QToolButton *below;

    Window(GameFixture &bed, QSize size = {700, 860})
    {
        auto *column = new QVBoxLayout(&window);
        game = new Game(bed.context());
        column->addWidget(game, 1);
        below = new QToolButton;
        below->setText(QStringLiteral("Home"));
        below->setFocusPolicy(Qt::TabFocus);
        column->addWidget(below);
        window.resize(size);
        window.show();
        window.activateWindow();
        game->start();
        game->appeared();
    }
};

} // namespace

// The games from the keyboard: where the focus stands as questions come and go, the keys that
// play each game, and the hub that opens what was clicked.
class TstGameKeys : public QObject
{
    Q_OBJECT

    GameFixture bed;

    // Plays `Game` to its end by clicks, then checks that its end screen has the keyboard on its
    // action and that Space there plays anew.
    template<typename Game>
    void endsOnItsAction()
    {
        Window<Game> w(bed);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        Game &game = *w.game;
        if constexpr (std::is_same_v<Game, WordMatchGame>) {
            QTRY_VERIFY(game.board());
            for (const GameWord &word : game.rules().model().words())
                game.rules().drop(word.id, word.id);
        } else if constexpr (std::is_same_v<Game, TimerChallengeGame>) {
            QTRY_VERIFY(game.startButton());
            QTest::mouseClick(game.startButton(), Qt::LeftButton);
            bed.advance(std::chrono::seconds(TimerChallengeRules::duration));
        } else {
            const auto options = [&game] {
                if constexpr (std::is_same_v<Game, QuizGame>)
                    return game.options();
                else
                    return game.chips();
            };
            QTRY_VERIFY(!options().isEmpty());
            for (int guard = 0; guard < 20 && !game.rules().finished(); ++guard) {
                QTest::mouseClick(options().first(), Qt::LeftButton);
                bed.advance(900ms);
            }
        }
        auto *end = qobject_cast<vesk::ui::GameResultView *>(game.content());
        QVERIFY(end);
        QTRY_COMPARE(QApplication::focusWidget(), end->actionButton());
        QTest::keyClick(end->actionButton(), Qt::Key_Space);
        QTRY_VERIFY(!qobject_cast<vesk::ui::GameResultView *>(game.content()));
    }

private Q_SLOTS:
    void init() { QVERIFY(bed.setUp()); }
    void cleanup() { bed.tearDown(); }

    // Answering disables the field: the focus stays with the game (not on the next button of the
    // window, which Enter would press), and the next question's field takes it.
    void fillTheBlankKeepsTheFocusFromQuestionToQuestion()
    {
        bed.fake->on("GET", "/words", Response::data(withExamples(4, QStringLiteral("Our house is old."))));
        Window<FillBlankGame> w(bed);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy left(w.below, &QAbstractButton::clicked);
        QTRY_VERIFY(w.game->field());
        QTRY_VERIFY(w.game->field()->hasFocus());
        QTest::keyClicks(w.game->field(), QStringLiteral("house"));
        QTest::keyClick(w.game->field(), Qt::Key_Return);
        QCOMPARE(w.game->rules().score(), 1);
        QVERIFY(!w.below->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // during the answer's pause
        bed.advance(1100ms);
        QCOMPARE(w.game->rules().index(), 1);
        QVERIFY(w.game->field()->hasFocus());
        QTest::keyClicks(w.game->field(), QStringLiteral("house"));
        QTest::keyClick(w.game->field(), Qt::Key_Return);
        QCOMPARE(w.game->rules().score(), 2);
        QCOMPARE(left.size(), 0);
    }

    // Fill the Blank's end screen has no button: it opens on the page's Back, which Space presses.
    void fillTheBlankEndsOnBack()
    {
        bed.fake->on("GET", "/words", Response::data(withExamples(1, QStringLiteral("Our house is old."))));
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *stack = qobject_cast<vesk::ui::NavStack *>(makeGamesTab(bed.context()));
        column->addWidget(stack, 1);
        window.resize(760, 860);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(stack->pushValue(QVariant::fromValue(GameKind::FillBlank)));
        auto *game = stack->currentPage()->findChild<FillBlankGame *>();
        QVERIFY(game);
        QTRY_VERIFY(game->field() && game->field()->hasFocus());
        QTest::keyClicks(game->field(), QStringLiteral("house"));
        QTest::keyClick(game->field(), Qt::Key_Return);
        bed.advance(1100ms);
        QVERIFY(qobject_cast<vesk::ui::GameResultView *>(game->content()));
        auto *back = stack->currentPage()->findChild<QAbstractButton *>(QStringLiteral("windowBack"));
        QVERIFY(back);
        QTRY_COMPARE(QApplication::focusWidget(), back);
        QTest::keyClick(back, Qt::Key_Space);
        QTRY_COMPARE(stack->depth(), 1);
    }

    void wordGuessPlaysFromTheKeyboard()
    {
        bed.fake->on("GET", "/words", Response::data(QJsonArray{gameWord("a", "apple", "x"), gameWord("b", "bread", "y")}));
        bed.fake->on("POST", "/practice/:id", Response::error(500, "later"));
        Window<WordGuessGame> w(bed);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy left(w.below, &QAbstractButton::clicked);
        QTRY_VERIFY(w.game->grid());
        QTRY_VERIFY(w.game->hasFocus());
        // The board is a stop of its own, and shows it has the focus.
        QVERIFY(vesk::testing::paintsFocusRing(w.game));
        const QString answer = w.game->rules().hiddenWord();
        QTest::keyClicks(w.game, QStringLiteral("Xq"));
        QCOMPARE(w.game->rules().current(), QStringLiteral("xq"));
        QTest::keyClick(w.game, Qt::Key_Backspace);
        QTest::keyClick(w.game, Qt::Key_Backspace);
        QTest::keyClick(w.game, Qt::Key_5); // not a key of the board
        QTest::keyClick(w.game, Qt::Key_Return); // too short: refused
        QCOMPARE(w.game->rules().shake(), 1);
        QTest::keyClicks(w.game, answer.toUpper());
        QTest::keyClick(w.game, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(w.game->rules().solved());
        QTest::keyClick(w.game, Qt::Key_Return); // the next word
        QCOMPARE(w.game->rules().index(), 1);
        QVERIFY(w.game->rules().current().isEmpty());
        QVERIFY(w.game->hasFocus());

        // After a click on "Next word" (which took the focus and then went) the keyboard is not
        // lost: the end screen that follows the last word has it on Play again.
        QTest::keyClicks(w.game, w.game->rules().hiddenWord());
        QTest::keyClick(w.game, Qt::Key_Return);
        QVERIFY(w.game->nextButton()->isVisible());
        QTest::mouseClick(w.game->nextButton(), Qt::LeftButton);
        auto *end = qobject_cast<vesk::ui::GameResultView *>(w.game->content());
        QVERIFY(end);
        QTRY_COMPARE(QApplication::focusWidget(), end->actionButton());
        QCOMPARE(left.size(), 0);
    }

    // A word is matched by keys (arrows, then Space or Enter on the word and on its translation)
    // and by two clicks; a pick on a wrong translation is a miss that shakes the word.
    void wordMatchWithoutDragging()
    {
        bed.fake->on("GET", "/words", Response::data(gameWords(5)));
        bed.fake->on("POST", "/practice/:id", Response::error(500, "later"));
        Window<WordMatchGame> w(bed, {700, 900});
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QTRY_VERIFY(w.game->board());
        MatchBoard *board = w.game->board();
        QTRY_VERIFY(board->hasFocus());
        const QList<GameWord> words = w.game->rules().model().words();
        const auto targetRow = [&](const QString &id) {
            const QList<GameWord> &targets = w.game->rules().targets();
            for (int i = 0; i < targets.size(); ++i)
                if (targets[i].id == id)
                    return i;
            return -1;
        };

        // Keys: the second word onto its translation.
        QTest::keyClick(board, Qt::Key_Down);
        QTest::keyClick(board, Qt::Key_Space);
        QCOMPARE(board->picked(), std::optional<QString>(words[1].id));
        QTest::keyClick(board, Qt::Key_Right);
        const int own = targetRow(words[1].id);
        for (int i = board->cursor().row; i < own; ++i)
            QTest::keyClick(board, Qt::Key_Down);
        for (int i = board->cursor().row; i > own; --i)
            QTest::keyClick(board, Qt::Key_Up);
        QCOMPARE(board->cursor(), (MatchBoard::Cursor{1, own}));
        QTest::keyClick(board, Qt::Key_Return);
        QVERIFY(w.game->rules().isMatched(words[1].id));
        QCOMPARE(board->picked(), std::nullopt);

        // Clicks: the first word onto a wrong translation, then onto its own.
        const QString id = words[0].id;
        QRectF ownFrame, otherFrame;
        for (const TargetFrame &t : board->targetFrames()) {
            if (t.id == id)
                ownFrame = t.frame;
            else if (!w.game->rules().isMatched(t.id))
                otherFrame = t.frame;
        }
        QTest::mouseClick(board, Qt::LeftButton, {}, board->wordFrame(id).center().toPoint());
        QCOMPARE(board->picked(), std::optional<QString>(id));
        QTest::mouseClick(board, Qt::LeftButton, {}, otherFrame.center().toPoint());
        QVERIFY(w.game->rules().missed().contains(id));
        QCOMPARE(board->shaking(), std::optional<QString>(id));
        QCOMPARE(board->picked(), std::nullopt);
        bed.advance(200ms);
        QTest::mouseClick(board, Qt::LeftButton, {}, board->wordFrame(id).center().toPoint());
        QTest::mouseClick(board, Qt::LeftButton, {}, board->wordFrame(id).center().toPoint()); // let go
        QCOMPARE(board->picked(), std::nullopt);
        QTest::mouseClick(board, Qt::LeftButton, {}, ownFrame.center().toPoint()); // nothing picked
        QVERIFY(!w.game->rules().isMatched(id));
        QTest::mouseClick(board, Qt::LeftButton, {}, board->wordFrame(id).center().toPoint());
        QTest::mouseClick(board, Qt::LeftButton, {}, ownFrame.center().toPoint());
        QVERIFY(w.game->rules().isMatched(id));
    }

    // The end screens open with the keyboard on Play again (Try again), never on nothing.
    void endScreensOpenOnTheirAction_data()
    {
        QTest::addColumn<GameKind>("kind");
        QTest::addRow("quiz") << GameKind::Quiz;
        QTest::addRow("word match") << GameKind::WordMatch;
        QTest::addRow("tap the word") << GameKind::TapWord;
        QTest::addRow("timer challenge") << GameKind::TimerChallenge;
    }
    void endScreensOpenOnTheirAction()
    {
        QFETCH(GameKind, kind);
        bed.fake->on("GET", "/words", Response::data(gameWords(6)));
        bed.fake->on("POST", "/practice/:id", Response::error(400, "refused")); // refused for good: not sent again
        switch (kind) {
        case GameKind::Quiz: endsOnItsAction<QuizGame>(); break;
        case GameKind::WordMatch: endsOnItsAction<WordMatchGame>(); break;
        case GameKind::TapWord: endsOnItsAction<TapWordGame>(); break;
        case GameKind::TimerChallenge: endsOnItsAction<TimerChallengeGame>(); break;
        default: QFAIL("no such row");
        }
    }

    // Chips are as wide as their words, wrapping to more rows as they must; only a word longer
    // than a whole row is cut, and then its tool tip holds it whole.
    void tapChipsShowTheirWholeWords_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("longestCut");
        QTest::addRow("wide") << 700 << false;
        QTest::addRow("narrow") << 260 << true;
    }
    void tapChipsShowTheirWholeWords()
    {
        QFETCH(int, width);
        QFETCH(bool, longestCut);
        QJsonArray words;
        const QStringList english{"large", "take off", "serendipity", "go", "a very long phrase to learn by heart",
                                  "house"};
        for (int i = 0; i < english.size(); ++i)
            words.append(gameWord(QStringLiteral("t%1").arg(i), english[i], QStringLiteral("x%1").arg(i)));
        bed.fake->on("GET", "/words", Response::data(words));
        auto game = std::make_unique<TapWordGame>(bed.context());
        game->resize(width, 820);
        game->show();
        game->start();
        QTRY_COMPARE(game->chips().size(), 6);
        QTRY_VERIFY(game->chipBox()->width() > 0);
        QSet<int> rows;
        for (TapChip *chip : game->chips()) {
            rows.insert(chip->y());
            QVERIFY(chip->geometry().right() <= game->chipBox()->width());
            const bool longest = chip->text().startsWith(QStringLiteral("a very"));
            QCOMPARE(chip->elided(), longest && longestCut);
            QCOMPARE(chip->toolTip(), chip->elided() ? chip->text() : QString());
            if (!chip->elided())
                QVERIFY(chip->width() >= chip->sizeHint().width());
        }
        QVERIFY(rows.size() > 1);
    }

    // The hub stays where the learner left it: opening a game and coming back leaves the list
    // at its place, so the same spot opens the same game again.
    void theHubOpensTheCardUnderThePointer()
    {
        // The tab in a window with a button after it, as the tab bar follows the tab.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *stack = qobject_cast<vesk::ui::NavStack *>(makeGamesTab(bed.context()));
        column->addWidget(stack, 1);
        auto *below = new QToolButton;
        below->setFocusPolicy(Qt::TabFocus);
        column->addWidget(below);
        window.resize(760, 460);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *hub = qobject_cast<GamesView *>(stack->currentPage());
        QTRY_VERIFY(hub->verticalScrollBar()->maximum() > 0);
        // Scrolled so that a card stands half out of view at the bottom edge; the pointer goes on
        // its part in view.
        QScrollBar *bar = hub->verticalScrollBar();
        const int viewHeight = hub->viewport()->height();
        GameCard *card = nullptr;
        QPoint spot;
        const auto pickCard = [&] {
            for (GameCard *c : hub->cards()) {
                const int top = c->mapTo(hub->viewport(), QPoint(0, 0)).y() + bar->value();
                const int value = top + c->rect().height() / 2 - viewHeight;
                if (c->rect().height() > 0 && value > 0 && value <= bar->maximum()) {
                    card = c;
                    bar->setValue(value);
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY(pickCard()); // once the hub's layout has placed its cards
        const int scrolled = bar->value();
        const QRect shown(card->mapTo(hub->viewport(), QPoint(0, 0)), card->size());
        QVERIFY(shown.top() < viewHeight && shown.bottom() > viewHeight);
        spot = QPoint(shown.center().x(), (shown.top() + viewHeight) / 2);
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(card, Qt::LeftButton, {}, card->mapFrom(hub->viewport(), spot));
            QTRY_COMPARE(stack->depth(), 2);
            QCOMPARE(stack->currentPage()->findChild<GameScreen *>()->kind(), card->kind());
            QVERIFY(!below->hasFocus());
            auto *back = stack->currentPage()->findChild<QAbstractButton *>(QStringLiteral("windowBack"));
            QVERIFY(back);
            QTest::mouseClick(back, Qt::LeftButton);
            QTRY_COMPARE(stack->depth(), 1);
            QCOMPARE(hub->verticalScrollBar()->value(), scrolled);
            QVERIFY(!below->hasFocus());
        }

        // A press on one card and a release on another opens neither.
        GameCard *first = hub->cards().at(0);
        GameCard *second = hub->cards().at(1);
        QSignalSpy opened(hub, &GamesView::openGame);
        QTest::mousePress(first, Qt::LeftButton, {}, first->rect().center());
        QTest::mouseRelease(first, Qt::LeftButton, {}, first->mapFromGlobal(second->mapToGlobal(second->rect().center())));
        QCOMPARE(opened.size(), 0);
    }

    // Tab wrapping round from the window's last control to the first card, and Backtab coming
    // back to the last card, scroll the card reached into view at once.
    void tabFromOutsideTheHubShowsTheCard()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *hub = new GamesView;
        column->addWidget(hub, 1);
        auto *search = new QToolButton;
        search->setFocusPolicy(Qt::TabFocus);
        column->addWidget(search);
        window.resize(1000, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QScrollBar *bar = hub->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0 && hub->columns() == 2);
        const auto inView = [hub](QWidget *card) {
            return hub->viewport()->rect().contains(QRect(card->mapTo(hub->viewport(), QPoint(0, 0)), card->size()));
        };

        bar->setValue(bar->maximum());
        search->setFocus(Qt::TabFocusReason);
        QTest::keyClick(search, Qt::Key_Tab);
        GameCard *first = hub->cards().constFirst();
        QVERIFY(first->hasFocus());
        QVERIFY(inView(first));

        bar->setValue(0);
        search->setFocus(Qt::TabFocusReason);
        QTest::keyClick(search, Qt::Key_Backtab);
        GameCard *last = hub->cards().constLast();
        QVERIFY(last->hasFocus());
        QVERIFY(inView(last));
    }

    // The arrows move through the grid as it is laid out: Up and Down keep the column, Left and
    // Right follow the reading order across the rows (Right on a row's last card goes to the next
    // row's first), the first and last cards and the top and bottom rows hold the focus, and the
    // card reached is scrolled into view.
    void arrowsMoveThroughTheGrid_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::addRow("up from timer challenge") << 1000 << 2 << 5 << int(Qt::Key_Up) << 3;
        QTest::addRow("down from quiz") << 1000 << 2 << 1 << int(Qt::Key_Down) << 3;
        QTest::addRow("down to the last row") << 1000 << 2 << 4 << int(Qt::Key_Down) << 6;
        QTest::addRow("right from a row's last card to the next row's first") << 1000 << 2 << 1 << int(Qt::Key_Right) << 2;
        QTest::addRow("left from a row's first card to the row above's last") << 1000 << 2 << 2 << int(Qt::Key_Left) << 1;
        QTest::addRow("three columns: right from a row's last card") << 1300 << 3 << 2 << int(Qt::Key_Right) << 3;
        QTest::addRow("up from the top row") << 1000 << 2 << 1 << int(Qt::Key_Up) << 1;
        QTest::addRow("down from the bottom row") << 1000 << 2 << 6 << int(Qt::Key_Down) << 6;
        QTest::addRow("left from the first") << 1000 << 2 << 0 << int(Qt::Key_Left) << 0;
        QTest::addRow("right from the last") << 1000 << 2 << 7 << int(Qt::Key_Right) << 7;
        QTest::addRow("three columns: up") << 1300 << 3 << 5 << int(Qt::Key_Up) << 2;
        QTest::addRow("three columns: down to a shorter row") << 1300 << 3 << 5 << int(Qt::Key_Down) << 7;
    }
    void arrowsMoveThroughTheGrid()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        auto *hub = new GamesView;
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        column->addWidget(hub);
        window.resize(width, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(hub->columns(), columns);
        QTRY_VERIFY(hub->verticalScrollBar()->maximum() > 0); // the cards are laid out
        hub->cards().at(from)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(hub->cards().at(from), Qt::Key(key));
        GameCard *reached = hub->cards().at(to);
        QVERIFY2(reached->hasFocus(), qPrintable(QApplication::focusWidget()->objectName()));
        QVERIFY(hub->viewport()->rect().contains(QRect(reached->mapTo(hub->viewport(), QPoint(0, 0)), reached->size())));
    }
};

QTEST_MAIN(TstGameKeys)
#include "tst_gamekeys.moc"
