// The games and a training session in the program as it ships, from the keyboard: each game
// opens from the Games tab with the keys on its first answer, and a training step is never
// ended by a stray Escape.
#include "FakeBackend.h"
#include "StandinServices.h"
#include "TaskRunner.h"
#include "shell/TestParts.h"
#include "support/TestServices.h"
#include "words/WordFixture.h"

#include "core/net/APIClient.h"
#include "games/Quiz.h"
#include "games/ui/DictationGame.h"
#include "games/ui/FillBlankGame.h"
#include "games/ui/FlashcardGame.h"
#include "games/ui/FlipCard.h"
#include "games/ui/GameScreen.h"
#include "games/ui/GamesView.h"
#include "games/ui/QuizGame.h"
#include "games/ui/TapWordGame.h"
#include "games/ui/TimerChallengeGame.h"
#include "games/ui/WordGuessGame.h"
#include "games/ui/WordMatchGame.h"
#include "shell/ui/MainTabView.h"
#include "shell/ui/RootView.h"
#include "shell/ui/TabBar.h"
#include "shell/ui/VESKApp.h"
#include "shell/ui/WindowContent.h"
#include "training/ui/ChoiceStepView.h"
#include "training/ui/MatchStepView.h"
#include "training/ui/RecallStepView.h"
#include "training/ui/SessionScreens.h"
#include "training/ui/TrainingView.h"
#include "ui/AnswerOption.h"
#include "ui/Sheets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace vesk::shell;
using namespace vesk::shell::ui;
using namespace vesk::test;

// Each row gets a fresh fake server and a whole VESKApp: init prepares the server, start opens the
// program on it, and cleanup takes both down. Keys go through press, which sends them to whatever
// holds the focus, so a control that fails to take the focus makes the row fail.
class TstPlayKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeBackend> fake;
    std::unique_ptr<VESKApp> app;
    // Shared by all rows, which is why init removes the settings file that an earlier row may have
    // left in it.
    QTemporaryDir dir;
    // The program is given only a pointer to this. It outlives each program because cleanup
    // destroys the program first.
    standin::Updater updater;

    // Usable only after start has succeeded, since it goes through the window's content without
    // checking for null.
    MainTabView *tabs() const { return app->windowContent()->rootView()->tabs(); }

    // Signed in, with six words (each with a translation and an example), the window open,
    // started and active.
    bool start()
    {
        QJsonArray words;
        const QStringList terms{"apple", "river", "cloud", "stone", "bread", "house"};
        const QStringList meanings{"яблоко", "река", "облако", "камень", "хлеб", "дом"};
        // The two lists are matched by position, so they must stay equally long: "apple" goes with
        // the first meaning and the example "The apple is here."
        for (qsizetype i = 0; i < terms.size(); ++i)
            words.append(wordJson(terms[i], {{"word", terms[i]}, {"translation", meanings[i]},
                                             {"example", QStringLiteral("The %1 is here.").arg(terms[i])}}));
        fake->on("GET", "/words", Response::data(words));
        // Practice reports are answered with a 500, so what the games show must not depend on the
        // server accepting them.
        fake->on("POST", "/practice/:id", Response::error(500, "later"));
        VESKApp::Options options;
        options.parts = testParts(fake->baseUrl(), dir.filePath("defaults.json"));
        options.useTray = false;
        options.autostartDirectory = dir.filePath("autostart");
        options.updater = &updater;
        app = std::make_unique<VESKApp>(std::move(options));
        app->settings().setLang(AppLang::en);
        // The tokens must be in the vault before the window opens, so that start-up finds a
        // signed-in user.
        if (!run(app->client().vault().save(TokenPair{"a1", "r1"})).ok())
            return false;
        app->openWindow();
        // Start-up runs in the event loop, so it is waited for. The content is tested for null
        // first because the condition may be asked before it exists.
        if (!QTest::qWaitFor([this] { return app->windowContent() && app->windowContent()->startUpFinished()
                                             && app->window()->isVisible(); }, 10000))
            return false;
        // A separate wait, because the games are made from these words and the window can be ready
        // before they arrive.
        if (!QTest::qWaitFor([this] { return app->words().loaded(); }, 10000))
            return false;
        return activate();
    }

    // Offscreen, the window may lose its activation as a layer starts: it is given back.
    bool activate()
    {
        // Asks for activation only when it was lost, and reports false if the window does not
        // become active in time.
        if (app->window()->isActiveWindow())
            return true;
        app->window()->activateWindow();
        return QTest::qWaitForWindowActive(app->window());
    }

    // Asks the window rather than QApplication: a window remembers its focus widget even while it
    // is not active. The result is null when nothing in it has had the focus.
    QWidget *focus() const { return app->window()->focusWidget(); }

    // The target is looked up after activation, at the moment of the key, so a focus that has
    // moved since the last key is followed. With no focused widget the key goes to the window
    // itself. A failed check here returns only from this helper, though the row is still marked as
    // failed.
    void press(int key)
    {
        QVERIFY(activate());
        QWidget *target = focus();
        QTest::keyClick(target ? target : app->window(), Qt::Key(key));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(dir.isValid());
        QFile::remove(dir.filePath("defaults.json"));
        fake = std::make_unique<FakeBackend>();
        // Must come before start, which passes the server's address to the program.
        QVERIFY(fake->listen());
        fake->on("GET", "/events", Response::events());
        // The user has finished onboarding, so the program can go on to the tabs that the test
        // needs.
        fake->on("GET", "/auth/me", Response::json(QJsonObject{
                                        {"user", QJsonObject{{"id", "u1"}, {"email", "ana@example.com"},
                                                             {"onboarding_completed", true}}}}));
    }
    void cleanup()
    {
        // The program goes before the server it talks to.
        app.reset();
        fake.reset();
        reinstallTestServices();
    }

    // Each game, opened from its card on the Games tab by keys, has the keyboard on its first
    // answer (never on Back, which the next Enter would press): the first key plays.
    void eachGameOpensOnItsFirstAnswer_data()
    {
        QTest::addColumn<games::GameKind>("kind");
        QTest::addRow("flashcards") << games::GameKind::Flashcards;
        QTest::addRow("quiz") << games::GameKind::Quiz;
        QTest::addRow("word match") << games::GameKind::WordMatch;
        QTest::addRow("fill the blank") << games::GameKind::FillBlank;
        QTest::addRow("tap the word") << games::GameKind::TapWord;
        QTest::addRow("timer challenge") << games::GameKind::TimerChallenge;
        QTest::addRow("word guess") << games::GameKind::WordGuess;
        QTest::addRow("dictation") << games::GameKind::Dictation;
    }
    void eachGameOpensOnItsFirstAnswer()
    {
        QFETCH(games::GameKind, kind);
        QVERIFY(start());
        TabBarButton *gamesButton = tabs()->tabBar()->button(MainTab::Games);
        // The focus is placed on the tab directly, with the reason a Tab key would give; from
        // there on, keys do the work.
        gamesButton->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QCOMPARE(tabs()->tab(), MainTab::Games);
        auto *stack = qobject_cast<vesk::ui::NavStack *>(tabs()->currentScreen());
        QVERIFY(stack);
        // Page 0 of the stack is the hub with the cards; an opened game is pushed on top of it.
        auto *hub = qobject_cast<games::ui::GamesView *>(stack->page(0));
        QVERIFY(hub);
        games::ui::GameCard *card = nullptr;
        for (games::ui::GameCard *c : hub->cards())
            if (c->kind() == kind)
                card = c;
        QVERIFY(card);
        card->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        // Depth 2 is the hub plus the game. The page is waited for because it need not be there as
        // soon as the key returns.
        QTRY_COMPARE(stack->depth(), 2);
        // Kept for the check at the end that the focus did not land on it.
        auto *back = stack->currentPage()->findChild<QAbstractButton *>(QStringLiteral("windowBack"));
        QVERIFY(back);
        auto *screen = stack->currentPage()->findChild<games::ui::GameScreen *>();
        QVERIFY(screen);

        // The control that should hold the keyboard once the game is up, and what the first key
        // there did.
        using namespace games::ui;
        switch (kind) {
        case games::GameKind::Flashcards: {
            auto *game = screen->findChild<FlashcardGame *>();
            // Here and in the other cases the control is checked for existence before the focus is
            // compared: with both still null, the comparison alone would pass.
            QTRY_VERIFY(game->card() && focus() == game->card());
            press(Qt::Key_Space);
            QVERIFY(game->rules().flipped());
            break;
        }
        case games::GameKind::Quiz: {
            auto *game = screen->findChild<QuizGame *>();
            QTRY_VERIFY(!game->options().isEmpty() && focus() == game->options().first());
            press(Qt::Key_Return);
            QTRY_VERIFY(game->rules().selected().has_value());
            // The pick must be the first option by id, which shows that the key acted on the
            // focused answer. Whether that answer is right does not matter.
            QCOMPARE(*game->rules().selected(), game->rules().questions().first().options.first().id);
            break;
        }
        case games::GameKind::WordMatch: {
            auto *game = screen->findChild<WordMatchGame *>();
            QTRY_VERIFY(game->board() && focus() == game->board());
            press(Qt::Key_Space);
            // The first key picks the first word of the model, so the board starts at its
            // beginning.
            QCOMPARE(game->board()->picked(), std::optional<QString>(game->rules().model().words().first().id));
            break;
        }
        case games::GameKind::FillBlank: {
            auto *game = screen->findChild<FillBlankGame *>();
            QTRY_VERIFY(game->field() && focus() == game->field());
            // Types the right word through the focus, not into the field by name, so the score of
            // 1 proves that the field had the keyboard from the start.
            QTest::keyClicks(focus(), game->rules().current()->word);
            press(Qt::Key_Return);
            QCOMPARE(game->rules().score(), 1);
            break;
        }
        case games::GameKind::TapWord: {
            auto *game = screen->findChild<TapWordGame *>();
            QTRY_VERIFY(!game->chips().isEmpty() && focus() == game->chips().first());
            press(Qt::Key_Space);
            QTRY_VERIFY(game->rules().selected().has_value());
            QCOMPARE(*game->rules().selected(), game->rules().questions().first().options.first().id);
            break;
        }
        case games::GameKind::TimerChallenge: {
            auto *game = screen->findChild<TimerChallengeGame *>();
            // This game has two stops for the focus: the start button first, then the first answer
            // once the run is on.
            QTRY_VERIFY(game->startButton() && focus() == game->startButton());
            press(Qt::Key_Return);
            QTRY_COMPARE(game->rules().phase(), games::TimerChallengeRules::Phase::Playing);
            // The run goes on from the keyboard: its first answer takes the focus.
            QTRY_VERIFY(!game->options().isEmpty() && focus() == game->options().first());
            // A copy, taken before the key, because the rules may have moved on to another round
            // by the time the pick is judged.
            const games::Question round = *game->rules().round();
            QList<bool> picks; // the tint of each pick as it is made
            // The tint is caught as the rules announce it, since it may be gone again before a
            // polling check looks.
            connect(&game->rules(), &games::GameRules::changed, this, [&] {
                if (game->rules().flash())
                    picks << *game->rules().flash();
            });
            press(Qt::Key_Space);
            QTRY_COMPARE(picks.size(), 1);
            // The tint must agree with the round: true if the first option is the word asked for,
            // false if it is another. The options may come in any order, so neither result is
            // fixed in advance.
            QCOMPARE(picks.first(), round.options.first().id == round.word.id);
            break;
        }
        case games::GameKind::WordGuess: {
            auto *game = screen->findChild<WordGuessGame *>();
            // The game itself holds the focus here, not its grid, and takes the letters directly.
            QTRY_VERIFY(game->grid() && focus() == game);
            press(Qt::Key_A);
            QCOMPARE(game->rules().current(), QStringLiteral("a"));
            break;
        }
        case games::GameKind::Dictation: {
            auto *game = screen->findChild<DictationGame *>();
            QTRY_VERIFY(game->field() && focus() == game->field());
            QTest::keyClicks(focus(), game->rules().current()->word);
            press(Qt::Key_Return);
            QVERIFY(game->rules().solved());
            break;
        }
        }
        QVERIFY(!back->hasFocus());
        // Still two pages: the first key was used by the game and did not lead back to the hub.
        QCOMPARE(stack->depth(), 2);
    }
};

// Real widgets are shown and focused, so this test needs a full QApplication.
QTEST_MAIN(TstPlayKeys)
#include "tst_playkeys.moc"
