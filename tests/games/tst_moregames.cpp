/*
 * Plays the games through their real widgets with simulated clicks and keys, and compares what is
 * shown with the state of the rules beneath. A slot registers the answer to GET /words first, then
 * shows and starts the game and waits until the words have arrived and the playing widgets exist.
 * Pauses and countdowns run on the fixture's clock, so bed.advance() steps through them without
 * real waiting. At the end the view's content is replaced by a result view, which the slots read
 * for title, score and button.
 */
#include "GameFixture.h"

#include "core/i18n/Localization.h"

#include "games/ui/DictationGame.h"
#include "games/ui/FillBlankGame.h"
#include "games/ui/GameScreen.h"
#include "games/ui/TapWordGame.h"
#include "games/ui/TimerChallengeGame.h"
#include "games/ui/WordGuessGame.h"
#include "games/ui/WordMatchGame.h"
#include "ui/AnswerOption.h"
#include "ui/FittedLabel.h"
#include "ui/GameGate.h"
#include "ui/GameResultView.h"
#include "ui/Pill.h"
#include "ui/Theme.h"
#include "ui/WordProgressRing.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::games;
using namespace vesk::games::ui;
using namespace vesk::test;

namespace {

// Shows and starts a game the way a slot needs it, at a fixed size so that the layout repeats. The
// words are loaded from the fake back end, so their answer has to be registered before this call.
// The caller owns the view, and since it is a local of the slot it is destroyed before cleanup()
// takes down the fixture it uses.
template<typename Game>
std::unique_ptr<Game> startGame(GameFixture &bed, QSize size = {700, 820})
{
    auto game = std::make_unique<Game>(bed.context());
    game->resize(size);
    game->show();
    game->start();
    game->appeared();
    return game;
}

// Gives null while the content is anything but a result view, so checking the pointer is also the
// check that the game has ended. The pointer belongs to one ending and has to be fetched again
// after another round.
vesk::ui::GameResultView *resultOf(GameView *game) { return qobject_cast<vesk::ui::GameResultView *>(game->content()); }

// Finds the answer by id, as texts may look alike. The result is used as an index at once, so the
// -1 for a question without its answer must not occur in these slots.
int rightOption(const Question &q)
{
    for (int i = 0; i < q.options.size(); ++i)
        if (q.options[i].id == q.word.id)
            return i;
    return -1;
}

// The tags in the example are deliberate: fillTheBlank() checks that they appear as text and do
// not turn into italics.
QJsonArray withExamples(int n)
{
    return vesk::test::withExamples(n, QStringLiteral("<i>Our</i> house is old."));
}

} // namespace

class TstMoreGames : public QObject
{
    Q_OBJECT

    GameFixture bed;

private Q_SLOTS:
    void init() { QVERIFY(bed.setUp()); }
    void cleanup() { bed.tearDown(); }

    void tapTheWordWrapsAndWaits()
    {
        bed.fake->on("GET", "/words", Response::data(gameWords(8)));
        auto game = startGame<TapWordGame>(bed, {300, 800});
        QTRY_COMPARE(game->chips().size(), 6);
        // Narrow: the chips run over more than one row.
        QSet<int> rows;
        // Chips in one row share their y, so the number of distinct values is the number of rows.
        for (TapChip *chip : game->chips())
            rows.insert(chip->y());
        QVERIFY(rows.size() > 1);
        const Question q = game->rules().questions().first();
        const int right = rightOption(q);
        // Takes the next option and wraps at the end: with the answer at 5 of 6 options, (5 + 1) %
        // 6 gives 0. This picks a wrong chip wherever the answer lies.
        const int wrong = (right + 1) % q.options.size();
        QTest::mouseClick(game->chips()[wrong], Qt::LeftButton);
        QCOMPARE(game->chips()[right]->state(), OptionState::Correct);
        QCOMPARE(game->chips()[wrong]->state(), OptionState::Wrong);
        for (TapChip *chip : game->chips())
            QVERIFY(!chip->isEnabled());
        // Disabled chips stop the mouse, but the rules also refuse a second answer by themselves
        // while the game waits to move on.
        QVERIFY(!game->rules().answer(q.options[right], q.word));
        // The answer stays on show for a while: after 650 ms the question is unchanged, and after
        // 710 ms in all the next one is up.
        bed.advance(650ms);
        QCOMPARE(game->rules().index(), 0);
        bed.advance(60ms);
        QCOMPARE(game->rules().index(), 1);
    }

    void fillTheBlank()
    {
        bed.fake->on("GET", "/words", Response::data(withExamples(12)));
        auto game = startGame<FillBlankGame>(bed);
        QTRY_VERIFY(game->field());
        QCOMPARE(game->rules().sentences().size(), 10);
        // Data texts are escaped into the sentence; only the blank is marked up.
        QCOMPARE(game->sentence()->accessibleName(), QStringLiteral("<i>Our</i> _____ is old."));
        QVERIFY(game->sentence()->text().contains(QStringLiteral("&lt;i&gt;Our")));
        QVERIFY(!game->checkButton()->isEnabled());
        // Return reaches the rules even while the button is disabled, so they have to turn blank
        // input away themselves.
        QTest::keyClicks(game->field(), QStringLiteral("  "));
        QTest::keyClick(game->field(), Qt::Key_Return);
        QCOMPARE(game->rules().result(), FillBlankRules::Result::Idle);
        game->field()->setText(QStringLiteral("the house"));
        QTest::mouseClick(game->checkButton(), Qt::LeftButton);
        // After a wrong answer the button carries the solution, and the sentence shows the word in
        // place of the blank. The field is locked so that the solution cannot be typed in for this
        // sentence.
        QCOMPARE(game->checkButton()->text(), QStringLiteral("Answer: house"));
        QCOMPARE(game->sentence()->accessibleName(), QStringLiteral("<i>Our</i> house is old."));
        QVERIFY(!game->field()->isEnabled());
        QCOMPARE(game->rules().streak(), 0);
        // Long enough to pass the pause after an answer; the next sentence starts with an empty
        // field.
        bed.advance(1100ms);
        QCOMPARE(game->rules().index(), 1);
        QVERIFY(game->field()->text().isEmpty());
        // Outer spaces and case are forgiven here as well, so this one counts as right.
        game->field()->setText(QStringLiteral(" House\t"));
        QTest::keyClick(game->field(), Qt::Key_Return);
        QCOMPARE(game->checkButton()->text(), QStringLiteral("Correct!"));
        QCOMPARE(game->rules().score(), 1);
        // Two of the ten sentences are done and eight are left, but the loop runs nine times. In
        // the last pass the step forward ends the game and there is no field left to type in,
        // which is what the guard is for. One right answer before the loop and eight in it make
        // the 9 of 10 below.
        for (int i = 2; i <= 10; ++i) {
            bed.advance(1100ms);
            if (game->field()) {
                game->field()->setText(QStringLiteral("house"));
                QTest::keyClick(game->field(), Qt::Key_Return);
            }
        }
        bed.advance(1100ms);
        auto *end = resultOf(game.get());
        QVERIFY(end);
        QCOMPARE(end->titleLabel()->text(), QStringLiteral("All done!"));
        QCOMPARE(end->subtitleLabel()->text(), QStringLiteral("9 / 10 correct"));
        QVERIFY(!end->actionButton());
    }

    // Words without examples leave nothing to ask, and the game then shows a message instead of an
    // empty field.
    void fillTheBlankWithoutExamples()
    {
        bed.fake->on("GET", "/words", Response::data(gameWords(6)));
        auto game = startGame<FillBlankGame>(bed);
        QTRY_VERIFY(game->emptyText());
        QCOMPARE(game->emptyText()->text(), QStringLiteral("None of your words have an example sentence yet."));
    }

    // The rows stand on both sides of each change: 11 is still Success and 10 is Warning, 6 is
    // still Warning and 5 is Danger.
    void timerColours_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<vesk::ui::ColorToken>("color");
        QTest::addRow("30") << 30 << vesk::ui::ColorToken::Success;
        QTest::addRow("11") << 11 << vesk::ui::ColorToken::Success;
        QTest::addRow("10") << 10 << vesk::ui::ColorToken::Warning;
        QTest::addRow("6") << 6 << vesk::ui::ColorToken::Warning;
        QTest::addRow("5") << 5 << vesk::ui::ColorToken::Danger;
        QTest::addRow("0") << 0 << vesk::ui::ColorToken::Danger;
    }
    void timerColours()
    {
        QFETCH(int, seconds);
        QFETCH(vesk::ui::ColorToken, color);
        QCOMPARE(TimerChallengeGame::timeColor(seconds), color);
    }

    void timerRunsPausesAndEnds()
    {
        bed.fake->on("GET", "/words", Response::data(gameWords(5)));
        bed.fake->on("POST", "/practice/:id", Response::error(400, "refused")); // refused for good: not sent again
        auto game = startGame<TimerChallengeGame>(bed);
        QTRY_VERIFY(game->startButton());
        QTest::mouseClick(game->startButton(), Qt::LeftButton);
        QCOMPARE(game->rules().phase(), TimerChallengeRules::Phase::Playing);
        QCOMPARE(game->timeText()->property("plainText").toString(), QStringLiteral("30s"));
        // Starting the first run gives no success feedback, so the counts further down come from
        // the right answer and from the reset of the score.
        QCOMPARE(bed.feedback.successes, 0);
        const Question q = *game->rules().round();
        game->options()[rightOption(q)]->click();
        QCOMPARE(game->rules().score(), 1);
        QCOMPARE(bed.feedback.successes, 1);
        // The flash has three states: right, wrong and none. It is gone after 200 ms, while the
        // round goes on.
        QCOMPARE(game->rules().flash(), std::optional<bool>(true));
        bed.advance(200ms);
        QCOMPARE(game->rules().flash(), std::optional<bool>());

        // With the 200 ms above, 19.2 seconds have passed, which makes 19 full seconds and leaves
        // 11. The odd part does not count, so one more second gives 10.
        bed.advance(19s);
        QCOMPARE(game->rules().time(), 11);
        bed.advance(1s);
        QCOMPARE(game->rules().time(), 10);
        // Hidden mid-run: the clock stops and goes on from the time left.
        game->disappeared();
        // These five seconds pass while the view is hidden and must not count. After appeared()
        // another five bring the time from 10 to 5.
        bed.advance(5s);
        QCOMPARE(game->rules().time(), 10);
        game->appeared();
        bed.advance(5s);
        QCOMPARE(game->rules().time(), 5);
        bed.advance(5s);
        QCOMPARE(game->rules().phase(), TimerChallengeRules::Phase::Done);
        auto *end = resultOf(game.get());
        QVERIFY(end);
        QCOMPARE(end->titleLabel()->text(), QStringLiteral("Time's up!"));
        QCOMPARE(end->subtitleLabel()->text(), QStringLiteral("You got 1 correct"));
        // One right answer beats a best of nothing, so the badge is shown. The second run ends
        // with no answer at all and gets neither the badge nor a cheerful fox.
        QVERIFY(end->badge());
        QCOMPARE(end->badge()->text(), QStringLiteral("NEW BEST"));
        QTest::mouseClick(end->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(game->rules().phase(), TimerChallengeRules::Phase::Playing);
        QCOMPARE(game->rules().time(), 30);
        QCOMPARE(bed.feedback.successes, 2); // the reset to 0
        bed.advance(30s);
        // Fetched again, because the earlier pointer belonged to the result view of the first run.
        end = resultOf(game.get());
        QVERIFY(end);
        QCOMPARE(end->result().mood, vesk::FoxMood::Sad);
        QVERIFY(!end->badge());
    }

    void wordMatchDragAndDrop()
    {
        bed.fake->on("GET", "/words", Response::data(gameWords(5)));
        bed.fake->on("POST", "/practice/:id", Response::error(400, "refused")); // refused for good: not sent again
        auto game = startGame<WordMatchGame>(bed, {700, 900});
        QTRY_VERIFY(game->board());
        MatchBoard *board = game->board();
        // The frames below are computed from the size of the board, so they are read only after it
        // has been laid out.
        QTRY_VERIFY(board->width() > 100);
        const QString id = game->rules().model().words().first().id;
        const QRectF from = board->wordFrame(id);
        QRectF own;
        QRectF other;
        // Sorts the frames into the target of the dragged word and some other one. The last target
        // with a different id wins, and any of them will do for a wrong drop.
        for (const TargetFrame &t : board->targetFrames())
            (t.id == id ? own : other) = t.frame;
        // A press, a short move that starts the drag, a move to the goal and a release. The move
        // events are built by hand so that they carry the left button as held. A failing QVERIFY
        // in here leaves just the lambda, not the slot, so the checks after each drag matter as
        // well.
        const auto drag = [&](QPointF to) {
            const QPoint start = from.center().toPoint();
            QTest::mousePress(board, Qt::LeftButton, {}, start);
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(12, 0)), board->mapToGlobal(QPointF(start + QPoint(12, 0))),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(board, &move);
            QVERIFY(board->dragging());
            QMouseEvent move2(QEvent::MouseMove, to, board->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(board, &move2);
            QTest::mouseRelease(board, Qt::LeftButton, {}, to.toPoint());
        };
        drag(other.center());
        QVERIFY(game->rules().missed().contains(id));
        QCOMPARE(board->shaking(), std::optional<QString>(id));
        // The shake after a wrong drop is over within 150 ms. It is gone before the next drag
        // begins, so the word starts from its resting place.
        bed.advance(150ms);
        QCOMPARE(board->shaking(), std::optional<QString>());
        // Lets go 7 to the left of the target, outside its frame but within the margin that
        // hitTarget() allows.
        drag(QPointF(own.left() - 7, own.center().y()));
        QVERIFY(game->rules().isMatched(id));
        QCOMPARE(game->scoreText()->text(), QStringLiteral("1 / 5"));
        QTRY_COMPARE(bed.fake->count("POST", QStringLiteral("/practice/") + id), 1);
        // The word was missed once before it was matched, so it is reported as wrong, and the drop
        // that failed sent no report of its own.
        QCOMPARE(bed.fake->requests("POST", QStringLiteral("/practice/") + id).first().json().value("outcome").toString(),
                 QStringLiteral("wrong"));
        // A matched word can't be dragged.
        QTest::mousePress(board, Qt::LeftButton, {}, from.center().toPoint());
        QMouseEvent move(QEvent::MouseMove, from.center() + QPointF(30, 0), board->mapToGlobal(from.center() + QPointF(30, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(board, &move);
        QVERIFY(!board->dragging());
        QTest::mouseRelease(board, Qt::LeftButton, {}, from.center().toPoint());
        // Finishes the board through the rules, with no mouse. The loop also names the word that
        // is matched already; that drop changes nothing.
        for (const GameWord &w : game->rules().model().words())
            game->rules().drop(w.id, w.id);
        auto *end = resultOf(game.get());
        QVERIFY(end);
        QCOMPARE(end->titleLabel()->text(), QStringLiteral("Well done!"));
        QCOMPARE(end->subtitleLabel()->text(), QStringLiteral("Final score: 5 / 5"));
        QTest::mouseClick(end->actionButton(), Qt::LeftButton);
        // The new round brings a board of its own. The pointer taken at the top may no longer be
        // valid, so it is not used from here on.
        QTRY_VERIFY(game->board());
        // A new round reports the same word again, which makes the second POST for this id.
        game->rules().drop(id, id);
        QTRY_COMPARE(bed.fake->count("POST", QStringLiteral("/practice/") + id), 2);
    }

    void dictationSpeaksAndChecks()
    {
        QJsonArray words;
        for (const char *w : {"house", "mouse", "cloud", "river"})
            words.append(gameWord(QString::fromLatin1(w), QString::fromLatin1(w), QStringLiteral("x")));
        bed.fake->on("GET", "/words", Response::data(words));
        bed.fake->on("POST", "/practice/:id", Response::error(400, "refused")); // refused for good: not sent again
        auto game = startGame<DictationGame>(bed);
        QTRY_VERIFY(game->field());
        const QString first = game->rules().current()->word;
        // The word is read as soon as the game starts, without a click, at 0.5. The slow button
        // reads the same word at 0.25, half of that.
        QCOMPARE(bed.speaker.spoken, QList<SpokenText>({{first, QStringLiteral("en"), 0.5f}}));
        // A window gets the focus only when the platform activates it, which some test
        // environments do not do; there the check passes without proving anything.
        QVERIFY(game->field()->hasFocus() || !game->isActiveWindow());
        QTest::mouseClick(game->slowButton(), Qt::LeftButton);
        QCOMPARE(bed.speaker.spoken.last(), (SpokenText{first, QStringLiteral("en"), 0.25f}));

        QTest::keyClicks(game->field(), QStringLiteral("nope"));
        QTest::keyClick(game->field(), Qt::Key_Return);
        // A wrong answer empties the field so that the next try starts fresh. The reveal button
        // stays hidden, because it takes two mistakes.
        QVERIFY(game->field()->text().isEmpty());
        QVERIFY(game->wrongLine()->isVisible());
        QVERIFY(!game->revealButton()->isVisible());
        QTest::keyClicks(game->field(), QStringLiteral("x"));
        QVERIFY(!game->wrongLine()->isVisible()); // the learner typed
        // Removes the x typed for the check above, so the second answer is the word "wrong" alone.
        game->field()->clear();
        QTest::keyClicks(game->field(), QStringLiteral("wrong"));
        QTest::keyClick(game->field(), Qt::Key_Return);
        QVERIFY(game->revealButton()->isVisible());
        QTest::mouseClick(game->revealButton(), Qt::LeftButton);
        QCOMPARE(game->field()->text(), first);
        QCOMPARE(game->checkButton()->text(), QStringLiteral("Correct!"));
        QCOMPARE(game->rules().score(), 0);
        // Two mistakes and a reveal together give one report for the word.
        QTRY_COMPARE(bed.fake->count("POST", QStringLiteral("/practice/") + first), 1);
        bed.advance(1100ms);
        QCOMPARE(game->rules().index(), 1);
        // The three are the word at the start, the slow repeat and the next word. Neither the
        // wrong answers nor the reveal makes the game speak.
        QCOMPARE(bed.speaker.spoken.size(), 3);
        QCOMPARE(bed.speaker.spoken.last().text, game->rules().current()->word);
    }

    // With no sound output the game says why nothing is heard as soon as the engine finds out
    // (after the word it reads at the start), the speaker buttons say so too, and each word
    // after says so at once.
    void dictationSaysWhenNothingCanBeHeard()
    {
        bed.fake->on("GET", "/words", Response::data(gameWords(4)));
        auto game = startGame<DictationGame>(bed);
        QTRY_VERIFY(game->field());
        QVERIFY(!game->noSoundLine()->isVisible());
        QCOMPARE(bed.speaker.spoken.size(), 1);
        // The engine reports this some time after it was asked to speak, so the line has to appear
        // without any further click.
        bed.speaker.reportNoSound(); // the first word, read as the game starts, was not heard
        QVERIFY(game->noSoundLine()->isVisible());
        // From here the speaker's answer to each request decides. A word that can be heard hides
        // the line again, so the message does not outlive the trouble.
        bed.speaker.heard = true;
        QTest::mouseClick(game->speakButton(), Qt::LeftButton);
        QVERIFY(!game->noSoundLine()->isVisible());
        bed.speaker.heard = false; // the engine found no sound output when it spoke the word
        QTest::mouseClick(game->speakButton(), Qt::LeftButton);
        QCOMPARE(bed.speaker.spoken.size(), 3); // tried all the same
        QVERIFY(game->noSoundLine()->isVisible());
        QVERIFY(!game->noSoundLine()->text().isEmpty());

        QTest::keyClicks(game->field(), game->rules().current()->word);
        QTest::keyClick(game->field(), Qt::Key_Return);
        // Moves on to the next word, which is read by itself and not heard. The line must be
        // showing without the learner pressing a button.
        bed.advance(1100ms);
        QCOMPARE(game->rules().index(), 1);
        QVERIFY(game->noSoundLine()->isVisible());
        bed.speaker.heard = true;
        QTest::mouseClick(game->slowButton(), Qt::LeftButton);
        QVERIFY(!game->noSoundLine()->isVisible());
    }

    // However little room the board gets, the letters of a scored guess stay inside their round
    // tiles: the tiles shrink to fit the grid's height and width, and the letters with them.
    void wordGuessLettersStayInTheirTiles_data()
    {
        // The length of the word sets the number of columns. Height is tight in the row of 520,
        // and width in the last one, where 8 tiles share 330.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("word");
        QTest::addRow("roomy") << QSize(700, 820) << "apple";
        QTest::addRow("the window at its start size") << QSize(1100, 520) << "apple"; // under the fox, above the tab bar
        QTest::addRow("a narrow window") << QSize(330, 820) << "elephant";
    }
    void wordGuessLettersStayInTheirTiles()
    {
        QFETCH(QSize, size);
        QFETCH(QString, word);
        bed.fake->on("GET", "/words", Response::data(QJsonArray{gameWord("a", word, "x")}));
        // Inside the window as the tab shows it: held to the window's size, not to its own wishes.
        QWidget window;
        window.resize(size);
        // The window is the parent and deletes the game, so no smart pointer holds it.
        auto *game = new WordGuessGame(bed.context(), &window);
        game->setGeometry(QRect(QPoint(), size));
        window.show();
        game->start();
        game->appeared();
        QTRY_VERIFY(game->grid());
        // W is about the widest letter there is, so if it fits, the others do. The guess has as
        // many letters as the word, because a shorter one would be refused and not scored.
        const QString guess = QString(word.size(), QLatin1Char('w'));
        for (QChar c : guess)
            QTest::mouseClick(game->key(c), Qt::LeftButton);
        QTest::mouseClick(game->returnKey(), Qt::LeftButton);
        QCOMPARE(game->rules().guesses().size(), 1);
        QTRY_VERIFY(game->grid()->isVisible());
        GuessGrid *grid = game->grid();
        const QFontMetricsF metrics(grid->letterFont());
        // This box is relative to the start of the baseline, not to a corner of the tile, so it
        // has to be moved by the baseline computed below before the two can be compared.
        const QRectF glyph = metrics.tightBoundingRect(QStringLiteral("W"));
        for (int i = 0; i < word.size(); ++i) {
            // The first guess is in row 0. The frame is widened to whole pixels before the check,
            // so a tile that sticks out by a fraction is caught too.
            const QRectF tile = grid->tileRect(0, i);
            QVERIFY2(grid->rect().contains(tile.toAlignedRect()), qPrintable(QStringLiteral("tile %1 outside the grid").arg(i)));
            // Where drawText centres the letter in the tile, against the tile's inside (its border is 2).
            const QPointF baseline(tile.center().x() - metrics.horizontalAdvance(QStringLiteral("W")) / 2,
                                   tile.center().y() - metrics.height() / 2 + metrics.ascent());
            // The shape has the rounded corners of the tile, drawn in by the border of 2 with the
            // radius smaller by the same amount. The upper corners of a W would cross these curves
            // before they reached a straight edge, which a test against a plain rectangle would
            // let through.
            QPainterPath inside;
            inside.addRoundedRect(tile.adjusted(2, 2, -2, -2), grid->tileRadius() - 2, grid->tileRadius() - 2);
            QVERIFY2(inside.contains(glyph.translated(baseline)),
                     qPrintable(QStringLiteral("the letter overflows a tile of %1 px").arg(tile.width())));
        }
    }

    void wordGuessKeys()
    {
        QJsonArray words;
        // The stored translation has a number and two senses. Only "яблоко" is shown as the
        // meaning, without the "1)" and without what follows the semicolon.
        words.append(gameWord("a", "apple", QString::fromUtf8("1) яблоко; плод")));
        words.append(gameWord("p", "a phrase", "x"));
        bed.fake->on("GET", "/words", Response::data(words));
        bed.fake->on("POST", "/practice/:id", Response::error(400, "refused")); // refused for good: not sent again
        auto game = startGame<WordGuessGame>(bed);
        QTRY_VERIFY(game->grid());
        // The label may show a shortened text when room is tight, so the check asks for the full
        // one.
        QCOMPARE(static_cast<vesk::ui::FittedLabel *>(game->meaning())->fullText(), QString::fromUtf8("яблоко"));
        // A key that took the focus when clicked would draw the physical keyboard away from the
        // game, which handles those presses itself.
        QCOMPARE(game->key('p')->focusPolicy(), Qt::NoFocus);
        for (QChar c : QStringLiteral("paper"))
            QTest::mouseClick(game->key(c), Qt::LeftButton);
        QTest::mouseClick(game->returnKey(), Qt::LeftButton);
        // In paper against apple the first p is Present and the third letter is Correct, and the
        // key shows the better state. The z has no entry in the rules and appears as Unused.
        QCOMPARE(game->key('p')->state(), LetterState::Correct);
        QCOMPARE(game->key('a')->state(), LetterState::Present);
        QCOMPARE(game->key('r')->state(), LetterState::Absent);
        QCOMPARE(game->key('z')->state(), LetterState::Unused);
        QVERIFY(!game->hint()->isVisible());
        for (QChar c : QStringLiteral("appl"))
            QTest::mouseClick(game->key(c), Qt::LeftButton);
        QTest::mouseClick(game->returnKey(), Qt::LeftButton);
        QCOMPARE(game->rules().shake(), 1);
        QCOMPARE(bed.feedback.errors, 1);
        // The four letters of the refused guess are still in the row, so one e completes apple.
        QTest::mouseClick(game->key('e'), Qt::LeftButton);
        QTest::mouseClick(game->returnKey(), Qt::LeftButton);
        QVERIFY(game->rules().solved());
        QCOMPARE(game->resultLine()->text(), QString::fromUtf8("Nice! ✓"));
        // The phrase never entered the pool, so the one word was also the last, and the button
        // offers to finish instead of a next word.
        QCOMPARE(game->nextButton()->text(), QStringLiteral("Finish"));
        QTest::mouseClick(game->nextButton(), Qt::LeftButton);
        auto *end = resultOf(game.get());
        QVERIFY(end);
        QCOMPARE(end->titleLabel()->text(), QStringLiteral("All done"));
        QCOMPARE(end->subtitleLabel()->text(), QStringLiteral("1 / 1 guessed"));
    }

    // Enter with too few letters says why it did nothing, until the next key.
    void wordGuessSaysWhyAShortGuessIsRefused_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("message");
        QTest::addRow("English") << "en" << "Not enough letters: the word has 5 letters.";
        QTest::addRow("Russian") << "ru" << QString::fromUtf8("Не хватает букв: в слове 5 букв.");
    }
    void wordGuessSaysWhyAShortGuessIsRefused()
    {
        QFETCH(QString, lang);
        QFETCH(QString, message);
        Localization::shared().setCurrentLang(*appLangFromRaw(lang));
        // The language is shared by the whole process. The guard puts English back even when a
        // failing check leaves the slot early; otherwise later slots would compare English texts
        // with Russian ones.
        const auto english = qScopeGuard([] { Localization::shared().setCurrentLang(AppLang::en); });
        bed.fake->on("GET", "/words", Response::data(QJsonArray{gameWord("a", "apple", "x")}));
        auto game = startGame<WordGuessGame>(bed);
        QTRY_VERIFY(game->grid());
        QVERIFY(game->notice()->text().isEmpty());
        for (QChar c : QStringLiteral("app"))
            QTest::mouseClick(game->key(c), Qt::LeftButton);
        QTest::mouseClick(game->returnKey(), Qt::LeftButton);
        QCOMPARE(game->notice()->text(), message);
        QVERIFY(game->notice()->isVisible());
        // Deleting clears the message and leaves two letters. Return on the physical keyboard then
        // brings back the same text, since it names the length of the word and not the letters
        // typed.
        QTest::mouseClick(game->deleteKey(), Qt::LeftButton);
        QVERIFY(game->notice()->text().isEmpty());
        QTest::keyClick(game.get(), Qt::Key_Return);
        QCOMPARE(game->notice()->text(), message);
        // Typing a letter clears the message just as deleting does, this time through the physical
        // keyboard.
        QTest::keyClick(game.get(), Qt::Key_P);
        QVERIFY(game->notice()->text().isEmpty());
    }

    // The phrase fails for its space and café for its accent, so the learner has words but none
    // that can be guessed, and a message takes the place of the grid.
    void wordGuessEmptyPool()
    {
        bed.fake->on("GET", "/words", Response::data(QJsonArray{gameWord("p", "give up", "x"), gameWord("q", "café", "y")}));
        auto game = startGame<WordGuessGame>(bed);
        QTRY_VERIFY(game->emptyText());
        QCOMPARE(game->emptyText()->text(), WordGuessGame::emptyMessage());
    }

    void everyCardOpensItsGame()
    {
        // The views are made but not started, so no words are needed. Each pointer is owned here,
        // and the cast fails for a kind that has no game view, with its name in the message.
        for (GameKind kind : allGameKinds) {
            std::unique_ptr<QWidget> view(makeGameView(kind, bed.context()));
            QVERIFY2(qobject_cast<GameView *>(view.get()), qPrintable(rawValue(kind)));
        }
    }
};

QTEST_MAIN(TstMoreGames)
#include "tst_moregames.moc"
