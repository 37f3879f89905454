// Gallery pages of the word games: the hub, a flashcard, a quiz question after a wrong pick and
// the quiz's end screen. The games load their words from a scripted back end on 127.0.0.1.
#include "../Gallery.h"

#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "core/i18n/Localization.h"
#include "core/settings/Defaults.h"
#include "core/net/APIClient.h"
#include "games/ui/FlashcardGame.h"
#include "games/ui/FlipCard.h"
#include "games/ui/GameScreen.h"
#include "games/ui/GamesView.h"
#include "games/ui/QuizGame.h"
#include "games/ui/DictationGame.h"
#include "games/ui/FillBlankGame.h"
#include "games/ui/TapWordGame.h"
#include "games/ui/TimerChallengeGame.h"
#include "games/ui/WordGuessGame.h"
#include "games/ui/WordMatchGame.h"
#include <QLineEdit>
#include "platform/Feedback.h"
#include "platform/Speech.h"
#include "ui/AnswerOption.h"
#include "ui/fox/FoxReaction.h"
#include "words/PracticeReporter.h"
#include "words/WordsStore.h"
#include "core/Shared.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

using namespace vesk::games;
using namespace vesk::games::ui;

namespace vesk::gallery {

namespace {

// Builds the word game pages on one shared bench that holds a fake back end, the stores and silent
// sound services. A page's builder wraps a GameScreen for one kind of game; its second function
// then starts that game, waits for the first round to be drawn and plays it to the moment to show,
// through the game's rules or by clicking its buttons. The bench is made on first use and outlives
// the pages, which hold plain pointers into it.
QJsonObject sampleWord(const char *id, const char *word, const char *translation, const char *status,
                       const char *example)
{
    QJsonObject w{{"id", id},          {"word", QString::fromUtf8(word)}, {"translation", QString::fromUtf8(translation)},
                  {"status", status},  {"progress", 20},                 {"language", "en"},
                  {"translated_to", "ru"}};
    // Without an example the key is left out altogether rather than sent as an empty string.
    if (example)
        w["example"] = QString::fromUtf8(example);
    return w;
}

// The back end, the store and the services the game pages share.
struct GameBench
{
    test::FakeBackend fake;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<words::WordsStore> store;
    std::unique_ptr<words::PracticeReporter> practice;
    vesk::ui::FoxReaction fox{[](vesk::FoxMood) {}};
    platform::SilentFeedback feedback;
    platform::SilentSpeaker speaker;
    // A fixed seed makes the draws repeatable from run to run. The generator is shared, though, so
    // what a page draws also depends on which pages drew from it before.
    QRandomGenerator random{11};
    Localization texts;

    GameBench()
    {
        // Installs the bench's own texts only when no others are in place, so texts set up earlier
        // are kept. The bench is never deleted, so the shared pointer stays valid.
        if (!SharedSlot<Localization>::installed())
            Localization::setShared(&texts);
        // Comes before baseUrl() is read for the client, which needs the address the back end
        // listens on.
        fake.listen();
        fake.on("GET", "/words",
                test::Response::data(QJsonArray{
                    sampleWord("1", "serendipity", "счастливая случайность", "learning",
                               "Finding this café was pure serendipity."),
                    sampleWord("2", "whisper", "шёпот; шептать", "learning", "She whispered his name."),
                    sampleWord("3", "meadow", "луг", "new", "Cows graze in the meadow."),
                    sampleWord("4", "resilient", "стойкий, жизнестойкий", "new", "Children are remarkably resilient."),
                    sampleWord("5", "wander", "бродить", "learning", "We wandered around the old town."),
                    sampleWord("6", "gloomy", "мрачный, хмурый", "learned", "A gloomy winter morning."),
                    sampleWord("7", "magazine", "журнал (не магазин!)", "learning", "I bought a magazine."),
                    sampleWord("8", "puzzle", "загадка; озадачивать", "new", "His reaction puzzled me."),
                }));
        // Each of these three is built on the one before: the store needs the client, and the
        // reporter needs both. The members are declared in the same order, so they would also be
        // destroyed the right way round.
        client = std::make_unique<APIClient>(fake.baseUrl(), std::make_unique<test::MemorySecretStore>());
        store = std::make_unique<words::WordsStore>(*client);
        practice = std::make_unique<words::PracticeReporter>(*client, *store);
    }

    // Fills a fresh context with borrowed pointers. Nothing is handed over, so the bench has to
    // outlive any game that holds one.
    GameContext context()
    {
        GameContext c;
        c.store = store.get();
        c.fox = &fox;
        c.feedback = &feedback;
        c.speaker = &speaker;
        c.practice = practice.get();
        c.random = &random;
        return c;
    }
};

GameBench &bench()
{
    static GameBench *shared = new GameBench; // lives as long as the gallery
    return *shared;
}

// Spins the event loop until `done` or two seconds have passed.
template<typename F>
void waitUntil(F done)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested first, so something already done returns without processing events.
    // A timeout is not reported: callers have to look at the game again before they use what they
    // waited for.
    while (!done() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QWidget *gameScreen(GameKind kind)
{
    // The screen ends up inside a wrapper, which is why startedGame() has to search the page for
    // it instead of casting the page itself.
    return vesk::ui::withWindowBack(new GameScreen(kind, bench().context()), info(kind).title);
}

// The game on `page`, started as the screen starts it on appearing, once `ready` says it has
// drawn its first round (or two seconds have passed).
template<typename Game, typename Ready>
Game *startedGame(QWidget *page, Ready ready)
{
    GameScreen *screen = page->findChild<GameScreen *>();
    screen->appeared();
    // Gives null when the screen holds another type of game, so the template argument has to match
    // the GameKind the page was built with.
    auto *game = qobject_cast<Game *>(screen->game());
    waitUntil([game, &ready] { return ready(game); });
    return game;
}

// Clicks the first option of `q` that is not its answer: a wrong pick.
template<typename Buttons>
void pickWrong(const Question &q, const Buttons &buttons)
{
    // Options and buttons are matched by position, and the loop stops at the end of the shorter
    // list. If the answer is the first option, i = 0 is skipped and button 1 is clicked. The
    // return keeps it to a single click; with no wrong option nothing happens.
    for (int i = 0; i < q.options.size() && i < buttons.size(); ++i)
        if (q.options[i].id != q.word.id) {
            buttons[i]->click();
            return;
        }
}

void registerGamePages(Registry &registry)
{
    registry.add({QStringLiteral("games-hub"), QSize(1100, 940), [] {
                      // GamesView is given no context, so the bench is called for its side effect
                      // of installing the shared texts when there are none yet.
                      bench();
                      return new GamesView();
                  }});
    registry.add({QStringLiteral("games-flashcard"), QSize(760, 760), [] { return gameScreen(GameKind::Flashcards); },
                  [](QWidget *page) {
                      startedGame<FlashcardGame>(page, [](auto *g) { return g->card() != nullptr; });
                  }});
    registry.add({QStringLiteral("games-flashcard-back"), QSize(760, 760),
                  [] { return gameScreen(GameKind::Flashcards); },
                  [](QWidget *page) {
                      auto *game = startedGame<FlashcardGame>(page, [](auto *g) { return g->card() != nullptr; });
                      // The card can still be missing if the two seconds ran out; the page then
                      // stays as it is.
                      if (game->card())
                          game->rules().flip();
                  }});
    registry.add({QStringLiteral("games-flashcard-turning"), QSize(760, 760),
                  [] { return gameScreen(GameKind::Flashcards); },
                  [](QWidget *page) {
                      auto *game = startedGame<FlashcardGame>(page, [](auto *g) { return g->card() != nullptr; });
                      // Sets the angle on the card itself instead of calling flip(), which gives a
                      // still picture in mid-turn without having to catch an animation at the
                      // right moment.
                      if (game->card())
                          game->card()->setAngle(55);
                  }});
    registry.add({QStringLiteral("games-quiz"), QSize(760, 900), [] { return gameScreen(GameKind::Quiz); },
                  [](QWidget *page) {
                      auto *game = startedGame<QuizGame>(page, [](auto *g) { return !g->options().isEmpty(); });
                      // After a timeout there may be no question yet, and at(0) on an empty list
                      // is not allowed.
                      if (game->options().isEmpty())
                          return;
                      // A wrong pick: the right option lights up green, the pick red.
                      const Question q = game->rules().questions().at(0);
                      pickWrong(q, game->options());
                  }});
    registry.add({QStringLiteral("games-quiz-end"), QSize(760, 760), [] { return gameScreen(GameKind::Quiz); },
                  [](QWidget *page) {
                      auto *game = startedGame<QuizGame>(page, [](auto *g) { return !g->options().isEmpty(); });
                      int n = 0;
                      // Plays through the rules alone, with no clicks. n is already raised when
                      // the body runs, so it counts 1, 2, 3 and so on, and the limit of 20 passes
                      // ends the loop even if the quiz does not finish.
                      while (!game->rules().finished() && n++ < 20) {
                          const Question q = game->rules().questions().at(game->rules().index());
                          // When n is 4, 8, 12 and so on, n % 4 is 0 and the last option is given;
                          // otherwise the right word is. Eight questions would thus get the last
                          // option twice, at the fourth and the eighth, which is a mistake unless
                          // that option happens to be the answer.
                          game->rules().answer(n % 4 ? q.word : q.options.last(), q.word);
                          game->rules().advance();
                      }
                      // The rules were moved on behind the widget's back, so it is drawn once at
                      // the end to show where they stand.
                      game->render();
                  }});
    // The six other games, each mid-play.
    registry.add({QStringLiteral("games-tapword"), QSize(760, 760), [] { return gameScreen(GameKind::TapWord); },
                  [](QWidget *page) {
                      auto *game = startedGame<TapWordGame>(page, [](auto *g) { return !g->chips().isEmpty(); });
                      const Question q = game->rules().questions().at(0);
                      // The chips can be passed just like the quiz's options, because the template
                      // only needs size(), an index and click().
                      pickWrong(q, game->chips());
                  }});
    registry.add({QStringLiteral("games-fillblank"), QSize(760, 760), [] { return gameScreen(GameKind::FillBlank); },
                  [](QWidget *page) {
                      auto *game = startedGame<FillBlankGame>(page, [](auto *g) { return g->field() != nullptr; });
                      // The text has to be in the field before the button is clicked, since the
                      // click is what hands it in.
                      if (game->field())
                          game->field()->setText(QStringLiteral("wrong guess"));
                      if (game->checkButton())
                          game->checkButton()->click();
                  }});
    registry.add({QStringLiteral("games-timer"), QSize(760, 760), [] { return gameScreen(GameKind::TimerChallenge); },
                  [](QWidget *page) {
                      auto *game = startedGame<TimerChallengeGame>(page,
                                                                   [](auto *g) { return g->startButton() != nullptr; });
                      // Everything below needs a running round, and without the button none can be
                      // started.
                      if (!game->startButton())
                          return;
                      game->startButton()->click();
                      // Called after the start, so there is a round to freeze, and before the
                      // ticks, so that the 22 made by hand are what moves the game on and not the
                      // time the page has been open.
                      game->disappeared(); // a still frame
                      for (int i = 0; i < 22; ++i)
                          game->rules().tick();
                      // A copy taken before answering, so the word passed below does not depend on
                      // the round staying in place. The same word as pick and answer makes it a
                      // right one.
                      const Question q = *game->rules().round();
                      game->rules().answer(q.word, q.word);
                  }});
    registry.add({QStringLiteral("games-wordmatch"), QSize(760, 760), [] { return gameScreen(GameKind::WordMatch); },
                  [](QWidget *page) {
                      auto *game = startedGame<WordMatchGame>(page, [](auto *g) { return g->board() != nullptr; });
                      const QList<GameWord> words = game->rules().model().words();
                      // Words 0 and 2 are used, so at least three are needed; this also covers an
                      // empty list after a timeout. Passing the same id twice pairs a word with
                      // itself, and word 1 is left open between the two.
                      if (words.size() > 2) {
                          game->rules().drop(words[0].id, words[0].id);
                          game->rules().drop(words[2].id, words[2].id);
                      }
                  }});
    registry.add({QStringLiteral("games-dictation"), QSize(760, 760), [] { return gameScreen(GameKind::Dictation); },
                  [](QWidget *page) {
                      auto *game = startedGame<DictationGame>(page, [](auto *g) { return g->field() != nullptr; });
                      if (!game->field())
                          return;
                      // One letter short of "whisper" and equal to none of the eight sample words,
                      // so it does not matter which of them the game asks for.
                      game->field()->setText(QStringLiteral("wisper"));
                      game->checkButton()->click();
                  }});
    registry.add({QStringLiteral("games-wordguess"), QSize(760, 900), [] { return gameScreen(GameKind::WordGuess); },
                  [](QWidget *page) {
                      auto *game = startedGame<WordGuessGame>(page, [](auto *g) { return g->grid() != nullptr; });
                      if (!game->grid())
                          return;
                      const QString answer = game->rules().hiddenWord();
                      for (const QString &guess : {QStringLiteral("stone"), QStringLiteral("ridge")}) {
                          // Fits a five-letter guess to the length of the answer. A shorter answer
                          // cuts it; a longer one is padded with e, so for "meadow" the guesses
                          // are "stonee" and "ridgee". The padding loop ends only when the row is
                          // full, so it counts on typeLetter() adding a letter each time.
                          for (QChar c : guess.left(answer.size()))
                              game->rules().typeLetter(c);
                          while (game->rules().current().size() < answer.size())
                              game->rules().typeLetter('e');
                          game->rules().submit();
                      }
                      // Starts a third row with the right first letter and does not submit it, so
                      // the page shows finished rows and one still being typed.
                      game->rules().typeLetter(answer.at(0));
                  }});
}

} // namespace

VESK_GALLERY_PAGES(registerGamePages)

} // namespace vesk::gallery
