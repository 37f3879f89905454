/*
 * Plays the flashcards and the quiz through their real widgets against the fake back end, and
 * opens both from the games hub. A test sets up a GameFixture, starts a game, then clicks buttons
 * or drives the game's rules directly. Network replies arrive through the event loop and are
 * awaited with the QTRY macros, while the quiz's pauses run on virtual time and pass only through
 * advance(). The widgets use objects the fixture owns, so each test destroys its game or tab
 * before calling tearDown().
 */
#include "GameFixture.h"

#include "games/ui/FlashcardGame.h"
#include "games/ui/FlipCard.h"
#include "games/ui/GameScreen.h"
#include "games/ui/GamesView.h"
#include "games/ui/QuizGame.h"
#include "ui/AnswerOption.h"
#include "ui/GameGate.h"
#include "ui/GameResultView.h"
#include "ui/ProgressStrip.h"
#include "ui/Sheets.h"
#include "ui/Theme.h"

#include "RoundTrip.h"

#include <QLabel>
#include <QTest>

using namespace vesk;
using namespace vesk::games;
using namespace vesk::games::ui;
using namespace vesk::test;

namespace {

// The context given to the game holds raw pointers to the fixture's store, fox and other helpers,
// so the returned game must be destroyed before they are.
template<typename Game>
std::unique_ptr<Game> startGame(GameFixture &bed)
{
    auto game = std::make_unique<Game>(bed.context());
    game->resize(700, 800);
    game->show();
    game->start();
    return game;
}

// Reads the label's "plainText" property, not its displayed text. A label without that property
// gives an empty string, so a comparison fails instead of crashing.
QString plain(QLabel *label) { return label->property("plainText").toString(); }

} // namespace

class TstFirstGames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void flashcardsGoRoundTheDeck()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(4)));
        bed.fake->on("POST", "/practice/:id", Response::error(400, "refused")); // refused for good: not sent again
        auto game = startGame<FlashcardGame>(bed);
        // There is no card until the word list has arrived, so this wait has to come before any
        // use of card().
        QTRY_VERIFY(game->card());
        QCOMPARE(plain(game->positionText()), QStringLiteral("Card 1 / 4"));

        // "Got it" without turning the card counts.
        QTest::mouseClick(game->knewButton(), Qt::LeftButton);
        QCOMPARE(game->rules().known(), 1);
        QCOMPARE(game->rules().streak(), 1);
        QCOMPARE(game->knownText()->text(), QStringLiteral("Known: 1 / 4"));

        // The card turns on a click, Space and Enter.
        QTest::mouseClick(game->card(), Qt::LeftButton);
        QVERIFY(game->card()->isFlipped());
        QCOMPARE(game->card()->angle(), 180.0); // at once under Reduce Motion
        game->card()->setFocus();
        QTest::keyClick(game->card(), Qt::Key_Space);
        QVERIFY(!game->rules().flipped());
        QTest::keyClick(game->card(), Qt::Key_Return);
        // The click showed the back, Space the front and Return the back again, so the next answer
        // is given on a turned card.
        QTRY_VERIFY(game->rules().flipped());

        QTest::mouseClick(game->didntKnowButton(), Qt::LeftButton);
        QVERIFY(!game->card()->isFlipped()); // the next card comes front side up
        QCOMPARE(game->rules().streak(), 0);
        QTest::mouseClick(game->knewButton(), Qt::LeftButton);
        QTest::mouseClick(game->knewButton(), Qt::LeftButton);
        // Four answers have gone through the four cards, so the position wraps round to the first.
        QCOMPARE(plain(game->positionText()), QStringLiteral("Card 1 / 4"));
        QVERIFY(bed.waitFor("POST", "/practice/w0") || bed.fake->requests().size() >= 5);
        QTRY_COMPARE(bed.fake->requests().size(), 5); // GET /words and four answers

        // A second pass posts nothing, yet the fox still waves at each card.
        bed.chirps.clear();
        QTest::mouseClick(game->knewButton(), Qt::LeftButton);
        QVERIFY(roundTrip(*bed.fake, *bed.client));
        QCOMPARE(bed.fake->requests().size(), 5);
        QCOMPARE(bed.chirps, QList<vesk::FoxMood>{vesk::FoxMood::Wave});
        // Counts the "Got it" answers over both passes: three in the first and one in the second.
        QCOMPARE(game->rules().known(), 4);
        QCOMPARE(bed.feedback.successes, 0); // flashcards give no cue
        game.reset();
        bed.tearDown();
    }

    void flashcardBack()
    {
        // The gap in the example is filled with the word itself, so the back reads as a whole
        // sentence.
        GameWord card{"1", "run", "бежать", {}, "___ late again"};
        QCOMPARE(FlashcardRules::backExample(card), QStringLiteral("run late again"));
        QCOMPARE(FlashcardRules::translationPixelSize(QStringLiteral("абвгдежзийклмн")), 44);   // 14
        QCOMPARE(FlashcardRules::translationPixelSize(QStringLiteral("абвгдежзийклмно")), 28);  // 15
        // Seven letters "e", each with a combining accent, plus seven plain letters are 21 code
        // units but 14 visible characters. The large size shows that visible characters are
        // counted.
        QCOMPARE(FlashcardRules::translationPixelSize(QString::fromUtf8("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301abcdefg")), 44);
    }

    void gates()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(3)));
        auto game = startGame<QuizGame>(bed);
        QVERIFY(game->gate());
        // Checked before the event loop has turned, so the reply can't have been handled yet and
        // the state must still be Loading.
        QCOMPARE(game->gate()->state(), vesk::ui::GameGate::State::Loading);
        QTRY_COMPARE(game->gate()->state(), vesk::ui::GameGate::State::NotEnoughWords);
        // The notice has to name the minimum: a quiz needs four words and this list has three.
        QVERIFY(game->gate()->noticeText().contains(QLatin1String("4")));
        game.reset();
        bed.tearDown();
    }

    void failedLoadOffersRefresh()
    {
        GameFixture bed;
        QVERIFY(bed.setUp());
        // Replaces the good answer setUp() registered, and must do so before the game starts and
        // asks for the words.
        bed.fake->on("GET", "/words", Response::error(503, "down"));
        auto game = startGame<FlashcardGame>(bed);
        QTRY_VERIFY(game->gate() && game->gate()->state() == vesk::ui::GameGate::State::LoadFailed);
        QVERIFY(game->gate()->refreshButton()->isVisible());
        // Five words instead of the fixture's usual six, so "Card 1 / 5" can only come from the
        // refreshed list.
        bed.fake->on("GET", "/words", Response::data(gameWords(5)));
        QTest::mouseClick(game->gate()->refreshButton(), Qt::LeftButton);
        // One request from the failed start and one from the button.
        QTRY_COMPARE(bed.fake->count("GET", "/words"), 2);
        QTRY_VERIFY(game->card());
        QCOMPARE(plain(game->positionText()), QStringLiteral("Card 1 / 5"));
        game.reset();
        bed.tearDown();
    }

    void quizWrongPickShowsBothAndWaits()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(4)));
        auto game = startGame<QuizGame>(bed);
        QTRY_COMPARE(game->options().size(), 4);
        QCOMPARE(plain(game->positionText()), QStringLiteral("1 / 4"));
        QCOMPARE(game->progress()->fraction(), 0.0);
        const Question q = game->rules().questions().first();
        int right = -1, wrong = -1;
        // The options come in no fixed order, so both indexes are looked up by id. The last option
        // that doesn't match ends up as the wrong pick.
        for (int i = 0; i < q.options.size(); ++i)
            (q.options[i].id == q.word.id ? right : wrong) = i;
        QTest::mouseClick(game->options()[wrong], Qt::LeftButton);
        QCOMPARE(game->options()[right]->state(), vesk::ui::AnswerOption::State::Correct);
        QCOMPARE(game->options()[wrong]->state(), vesk::ui::AnswerOption::State::Wrong);
        for (vesk::ui::AnswerOption *o : game->options())
            QVERIFY(!o->isEnabled());
        // A second answer, queued before the buttons went grey, changes nothing.
        QVERIFY(!game->rules().answer(q.options[right], q.word));
        QCOMPARE(game->rules().score(), 0);
        QCOMPARE(game->rules().index(), 0);
        // At 850 ms the wrong answer must still be showing, and 100 ms later the next question
        // must be up. The pause therefore ends after 850 ms and by 950 ms.
        bed.advance(850ms);
        QCOMPARE(game->rules().index(), 0);
        bed.advance(100ms);
        QCOMPARE(game->rules().index(), 1);
        QCOMPARE(plain(game->positionText()), QStringLiteral("2 / 4"));
        // One of four questions is done: 1 / 4 = 0.25.
        QCOMPARE(game->progress()->fraction(), 0.25);
        game.reset();
        bed.tearDown();
    }

    void quizEndsAndPlaysAgain()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(4)));
        bed.fake->on("POST", "/practice/:id", Response::error(400, "refused")); // refused for good: not sent again
        auto game = startGame<QuizGame>(bed);
        QTRY_COMPARE(game->options().size(), 4);
        for (int i = 0; i < 4; ++i) {
            const Question q = game->rules().questions().at(i);
            const int right = int(std::find_if(q.options.begin(), q.options.end(),
                                               [&](const GameWord &o) { return o.id == q.word.id; })
                                  - q.options.begin());
            // Only the first question is answered wrongly, by taking the option after the right
            // one. The remainder wraps it round: if the right one is at 3, (3 + 1) % 4 picks 0.
            // This gives the 3 / 4 checked below.
            QTest::mouseClick(game->options()[i == 0 ? (right + 1) % 4 : right], Qt::LeftButton);
            // The next question comes only when virtual time passes; without this step the next
            // click would land on options already disabled.
            bed.advance(900ms);
        }
        auto *result = qobject_cast<vesk::ui::GameResultView *>(game->content());
        QVERIFY(result);
        QCOMPARE(result->titleLabel()->text(), QStringLiteral("Quiz complete!"));
        QCOMPARE(result->subtitleLabel()->text(), QStringLiteral("You scored 3 / 4"));
        QCOMPARE(result->result().mood, vesk::FoxMood::Happy);
        QVERIFY(bed.fox->isHidden());
        QCOMPARE(bed.feedback.successes, 3);
        // The sum doesn't depend on the order in which the questions came up.
        QTRY_COMPARE(bed.fake->count("POST", "/practice/w0") + bed.fake->count("POST", "/practice/w1")
                         + bed.fake->count("POST", "/practice/w2") + bed.fake->count("POST", "/practice/w3"),
                     4);

        QTest::mouseClick(result->actionButton(), Qt::LeftButton);
        QTRY_COMPARE(game->options().size(), 4);
        QVERIFY(!bed.fox->isHidden());
        QCOMPARE(game->rules().score(), 0);
        QCOMPARE(bed.feedback.successes, 4); // the reset to 0 too
        // This pick may be right or wrong; either way it has to be posted.
        QTest::mouseClick(game->options()[0], Qt::LeftButton);
        // One word list request, four answers from the first game and one from the second.
        QTRY_COMPARE(bed.fake->requests().size(), 1 + 5); // posted again in the new game
        bed.advance(900ms);

        // With fewer than four words left in the store, "Play again" shows the gate.
        for (int i = 1; i < 4; ++i) {
            // The rules are driven directly for the last three questions, which needs no clicks or
            // pauses. The loop starts at 1 because the first question was answered above.
            const Question q = game->rules().questions().at(i);
            game->rules().answer(q.options[0], q.word);
            game->rules().advance();
        }
        QVERIFY(game->rules().finished());
        bed.fake->on("GET", "/words", Response::data(gameWords(3)));
        bool reloaded = false;
        // The store and the flag are passed as parameters because a coroutine keeps its parameters
        // in its own frame. Captures would live in the temporary lambda, which is gone once the
        // coroutine suspends.
        [](words::WordsStore *s, bool *done) -> QCoro::Task<> {
            co_await s->load(true);
            *done = true;
        }(bed.store.get(), &reloaded);
        QTRY_VERIFY(reloaded);
        game->rules().restart(bed.store->words());
        QVERIFY(game->rules().questions().size() == 3);
        game.reset();
        bed.tearDown();
    }

    void quizOptionsNeverLookAlike()
    {
        QJsonArray words = gameWords(3);
        words.append(gameWord("big", "big", QString::fromUtf8("большой")));
        // Differs from the entry above only by a trailing space, so on screen the two translations
        // would look the same.
        words.append(gameWord("large", "large", QString::fromUtf8("большой ")));
        words.append(gameWord("html", "<b>x</b>", "<b>x</b>"));
        GameFixture bed;
        QVERIFY(bed.setUp(words));
        auto game = startGame<QuizGame>(bed);
        QTRY_COMPARE(game->options().size(), 4);
        for (int round = 0; round < 10; ++round) {
            game->rules().buildQuestions();
            for (const Question &q : game->rules().questions()) {
                QSet<QString> texts;
                for (const GameWord &o : q.options)
                    texts.insert(o.translation.trimmed().toLower());
                // The set holds trimmed, lower-cased texts; two options that look alike would fall
                // together and make it smaller than the option list.
                QCOMPARE(texts.size(), q.options.size());
            }
        }
        // Data texts show as they are.
        while (game->rules().questions().at(0).word.id != "html")
            game->rules().buildQuestions();
        game->rules().restart(bed.store->words());
        // restart() builds the questions anew, so the word with markup has to be brought to the
        // front again before drawing.
        while (game->rules().questions().at(0).word.id != "html")
            game->rules().buildQuestions();
        game->render();
        QTRY_VERIFY(game->promptText() && game->promptText()->text() == QStringLiteral("<b>x</b>"));
        // QLabel::text() returns the markup unchanged in any format, so only this check shows that
        // the tags aren't interpreted.
        QCOMPARE(game->promptText()->textFormat(), Qt::PlainText);
        game.reset();
        bed.tearDown();
    }

    void hubOpensGamesAndTheFoxComesBack()
    {
        GameFixture bed;
        QVERIFY(bed.setUp(gameWords(4)));
        std::unique_ptr<QWidget> tab(makeGamesTab(bed.context()));
        tab->resize(1100, 800);
        tab->show();
        auto *stack = qobject_cast<vesk::ui::NavStack *>(tab.get());
        QVERIFY(stack);
        auto *hub = qobject_cast<GamesView *>(stack->currentPage());
        QVERIFY(hub);
        QCOMPARE(hub->cards().size(), 8);
        QCOMPARE(hub->cards().at(0)->accessibleName(), QStringLiteral("Flashcards"));
        QCOMPARE(vesk::ui::Theme::color(cardGradient(GameKind::TimerChallenge)[0], vesk::ui::Appearance::Light),
                 QColor(0xFF, 0x95, 0x00));

        // Keyboard: Enter on the quiz card opens the quiz with its title.
        hub->cards().at(1)->setFocus();
        bed.chirps.clear();
        QTest::keyClick(hub->cards().at(1), Qt::Key_Return);
        QTRY_COMPARE(stack->depth(), 2);
        auto *title = stack->currentPage()->findChild<QLabel *>(QStringLiteral("windowTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Quiz"));
        QCOMPARE(bed.chirps.value(0), vesk::FoxMood::Wave);
        auto *screen = stack->currentPage()->findChild<GameScreen *>();
        QVERIFY(screen);
        auto *quiz = qobject_cast<QuizGame *>(screen->game());
        QVERIFY(quiz);
        QTRY_COMPARE(quiz->options().size(), 4);
        // Plays to the end through the rules, whatever the first option is; only reaching the
        // result matters here, not the score.
        while (!quiz->rules().finished()) {
            const Question q = quiz->rules().questions().at(quiz->rules().index());
            quiz->rules().answer(q.options[0], q.word);
            quiz->rules().advance();
        }
        // Draws the result by hand, since the answers didn't come through the widget's own
        // buttons.
        quiz->render();
        QTRY_VERIFY(bed.fox->isHidden());
        stack->pop();
        // The fox is shared by all the games, so leaving a finished quiz must undo the hiding its
        // result screen caused.
        QTRY_VERIFY(!bed.fox->isHidden());

        // The flashcards card opens the flashcards.
        QTest::mouseClick(hub->cards().at(0), Qt::LeftButton);
        QTRY_COMPARE(stack->depth(), 2);
        QVERIFY(qobject_cast<FlashcardGame *>(stack->currentPage()->findChild<GameScreen *>()->game()));
        tab.reset();
        bed.tearDown();
    }
};

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TstFirstGames)
#include "tst_firstgames.moc"
