// Gallery pages of the quiz a notification opens: the waiting fox, the four rounds in their
// states, and the result. The sheet loads its words from a scripted back end on 127.0.0.1.
#include "../Gallery.h"

#include "FakeBackend.h"
#include "MemorySecretStore.h"

#include "core/Shared.h"
#include "core/i18n/Localization.h"
#include "core/net/APIClient.h"
#include "core/settings/Defaults.h"
#include "platform/Feedback.h"
#include "push/ui/PushQuizView.h"
#include "push/ui/QuizRounds.h"
#include "push/ui/QuizTile.h"
#include "ui/Sheets.h"
#include "ui/fox/FoxReaction.h"
#include "words/PracticeReporter.h"
#include "words/WordsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

#include <memory>

using namespace vesk::push;
using namespace vesk::push::ui;

namespace vesk::gallery {

namespace {

// Puts real quiz sheets over fake back ends and plays each one forward to the state its page
// shows. One QuizBench owns the servers, clients and stores, and its sheet() builds a quiz for a
// term from the quick word list or the delayed one. The prepare steps mostly go through reach(),
// which answers the earlier rounds correctly through the model and runs the event loop until the
// quiz moves on. The random source is fixed, so the rounds come out the same on each run. The
// typed page sets up its own back end with a single word, built from the same JSON helper as the
// others.
QJsonObject quizWord(const char *id, const char *word, const char *translation, const char *origin = nullptr)
{
    QJsonObject w{{"id", id},         {"word", QString::fromUtf8(word)}, {"translation", QString::fromUtf8(translation)},
                  {"status", "new"},  {"progress", 10},                 {"language", "en"},
                  {"translated_to", "ru"}};
    // Without an origin the key is left out altogether rather than sent empty. Of the words here
    // only "serendipity" has one, which is why the page of the judge round with an origin uses it.
    if (origin)
        w["origin"] = QString::fromUtf8(origin);
    return w;
}

struct QuizBench
{
    test::FakeBackend fake;
    test::FakeBackend slow;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<APIClient> slowClient;
    std::unique_ptr<words::WordsStore> store;
    std::unique_ptr<words::WordsStore> slowStore;
    std::unique_ptr<words::PracticeReporter> practice;
    vesk::ui::FoxReaction fox{[](vesk::FoxMood) {}};
    platform::SilentFeedback feedback;
    Localization texts;

    QuizBench()
    {
        if (!SharedSlot<Localization>::installed())
            Localization::setShared(&texts);
        // Both servers start listening before the clients below are built from their base URLs.
        fake.listen();
        slow.listen();
        const QJsonArray words{
            quizWord("1", "serendipity", "счастливая случайность", "The Night Circus, chapter 3"),
            quizWord("2", "whisper", "шёпот; шептать"),
            quizWord("3", "meadow", "луг"),
            quizWord("4", "resilient", "стойкий, жизнестойкий"),
            quizWord("5", "gloomy", "мрачный, хмурый"),
        };
        fake.on("GET", "/words", test::Response::data(words));
        // Any reported word gets the same reply, the first word with a gain of 1, whatever the id
        // in the path.
        fake.on("POST", "/practice/:id", test::Response::data(QJsonObject{{"word", words.at(0)}, {"gain", 1}}));
        // The list is held back for 30 seconds, so the quiz is still waiting for its words when
        // the page is rendered.
        slow.on("GET", "/words", test::Response::data(words).withDelay(std::chrono::seconds(30)));
        client = std::make_unique<APIClient>(fake.baseUrl(), std::make_unique<test::MemorySecretStore>());
        slowClient = std::make_unique<APIClient>(slow.baseUrl(), std::make_unique<test::MemorySecretStore>());
        store = std::make_unique<words::WordsStore>(*client);
        slowStore = std::make_unique<words::WordsStore>(*slowClient);
        practice = std::make_unique<words::PracticeReporter>(*client, *store);
    }

    // The client and the word store are switched together, so that a sheet never mixes the two
    // back ends. Practice goes to the quick one in both cases. All the pointers belong to the
    // bench, which is never destroyed.
    QWidget *sheet(const QString &term, bool slowList = false)
    {
        PushQuizSheetServices s;
        s.client = slowList ? slowClient.get() : client.get();
        s.words = slowList ? slowStore.get() : store.get();
        s.defaults = &pageDefaults();
        s.fox = &fox;
        s.feedback = &feedback;
        s.quiz.practice = practice.get();
        // Shuffles move the last item first; the judge shows the word's own meaning.
        s.quiz.random = [](quint32 bound) { return bound == 2 ? 0u : 0u; };
        return PushQuizView::makeSheet(term, s);
    }
};

QuizBench &bench()
{
    static QuizBench *shared = new QuizBench; // lives as long as the gallery
    return *shared;
}

// Checks the condition between slices of at most 20 ms of event handling, and returns at once if
// it already holds. A timeout is not reported, so a caller that depends on the result has to look
// for itself.
template<typename F>
void waitUntil(F done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The sheet is a navigation stack with the quiz as its first page; any other widget gives null.
PushQuizView *quizOf(QWidget *page)
{
    auto *stack = qobject_cast<vesk::ui::NavStack *>(page);
    return stack ? qobject_cast<PushQuizView *>(stack->page(0)) : nullptr;
}

// Waits for the quiz, then solves rounds until `round` is on show.
PushQuizView *reach(QWidget *page, int round)
{
    PushQuizView *view = quizOf(page);
    // The model is null until the quiz has its words, which arrive through the event loop.
    waitUntil([view] { return view->model() != nullptr; });
    PushQuizModel *m = view->model();
    // Each pass solves one round. For `round` 2 it answers rounds 0 and 1 and leaves the third
    // untouched; for 0 it only waits for the model.
    while (m && m->index() < round && !m->isFinished()) {
        const int index = m->index();
        // A copy, so the answer being played stays fixed while the taps change the model.
        const PushQuizRound r = *m->currentRound();
        switch (r.kind) {
        case PushQuizRound::Kind::Arrange: {
            // Holds the positions already tapped, so that a repeated letter takes a new tile. In
            // "serendipity" the second "e" skips the tile used for the first one.
            QList<int> used;
            for (const QString &letter : r.answer)
                for (int p = 0; p < r.tokens.size(); ++p)
                    if (r.tokens.at(p) == letter && !used.contains(p)) {
                        used << p;
                        m->tapToken(p);
                        // Leaves only the search through the tiles; the outer loop goes on with
                        // the next letter.
                        break;
                    }
            break;
        }
        case PushQuizRound::Kind::Judge:
            // Passing the round's own truth value is always the right answer, whether or not the
            // meaning shown belongs to the word.
            m->answerJudge(r.isMatch);
            break;
        case PushQuizRound::Kind::Pairs:
            // match.at(i) is the position on the right that belongs to item i on the left, so each
            // pass closes one pair.
            for (int i = 0; i < r.left.size(); ++i) {
                m->tapLeft(i);
                m->tapRight(r.match.at(i));
            }
            break;
        case PushQuizRound::Kind::Type:
            m->checkTyped(m->word()->word);
            break;
        }
        // The index does not have to change within the tap itself, so events are run until it has
        // passed the round just answered.
        waitUntil([m, index] { return m->index() > index; });
    }
    return view;
}

// The term and the step are captured by value because they are used after registration. The bench,
// too, is only created when the first page is built.
void page(Registry &registry, const char *name, const QString &term, std::function<void(QWidget *)> prepare)
{
    registry.add({QString::fromLatin1(name), QSize(600, 680), [term] { return bench().sheet(term); }, prepare});
}

void registerPushQuizPages(Registry &registry)
{
    registry.add({QStringLiteral("pushquiz-waiting"), QSize(600, 680),
                  [] { return bench().sheet(QStringLiteral("meadow"), true); }});
    page(registry, "pushquiz-arrange-empty", "meadow", [](QWidget *p) { reach(p, 0); });
    page(registry, "pushquiz-arrange-partial", "meadow", [](QWidget *p) {
        PushQuizModel *m = reach(p, 0)->model();
        const PushQuizRound r = *m->currentRound();
        // Taps the tile with the first letter of the answer and stops, so that one tile is used
        // even if the letter occurs twice.
        for (int p2 = 0; p2 < r.tokens.size(); ++p2)
            if (r.tokens.at(p2) == r.answer.at(0)) {
                m->tapToken(p2);
                break;
            }
        // Does the same for the second letter but passes over tiles already placed, which matters
        // for a word that starts with a double letter. For "meadow" the row then holds "m" and
        // "e", two of six.
        for (int p2 = 0; p2 < r.tokens.size(); ++p2)
            if (r.tokens.at(p2) == r.answer.at(1) && !m->built().contains(p2)) {
                m->tapToken(p2);
                break;
            }
    });
    page(registry, "pushquiz-arrange-wrong", "meadow", [](QWidget *p) {
        PushQuizModel *m = reach(p, 0)->model();
        // Taps the tiles in the order they lie. All letters get placed, and the answer is wrong as
        // long as the shuffle has changed their order.
        for (int p2 = 0; p2 < m->currentRound()->tokens.size(); ++p2)
            m->tapToken(p2);
    });
    page(registry, "pushquiz-judge-origin", "serendipity", [](QWidget *p) { reach(p, 1); });
    page(registry, "pushquiz-judge", "meadow", [](QWidget *p) { reach(p, 1); });
    page(registry, "pushquiz-pairs-selected", "meadow", [](QWidget *p) {
        PushQuizModel *m = reach(p, 2)->model();
        // Only the left side is tapped, so the pair stays open with its first half selected.
        m->tapLeft(1);
    });
    page(registry, "pushquiz-pairs-matched", "meadow", [](QWidget *p) {
        PushQuizModel *m = reach(p, 2)->model();
        const PushQuizRound r = *m->currentRound();
        // Closes the first and the third pair and leaves the rest open, so the page shows matched
        // and unmatched items together.
        m->tapLeft(0);
        m->tapRight(r.match.at(0));
        m->tapLeft(2);
        m->tapRight(r.match.at(2));
    });
    page(registry, "pushquiz-pairs-wrong", "meadow", [](QWidget *p) {
        PushQuizModel *m = reach(p, 2)->model();
        const PushQuizRound r = *m->currentRound();
        m->tapLeft(0);
        // Picks the neighbour of the right partner, wrapping at the end: with four items and a
        // partner at 3, (3 + 1) % 4 gives 0. With two or more items this is never the partner
        // itself.
        m->tapRight((r.match.at(0) + 1) % r.right.size());
    });
    // Only one word in the list: the third round is typed.
    registry.add({QStringLiteral("pushquiz-type"), QSize(600, 680),
                  [] {
                      auto &b = bench();
                      // These are static because the sheet keeps using them after the factory has
                      // returned.
                      static std::unique_ptr<words::WordsStore> alone;
                      static test::FakeBackend single;
                      static std::unique_ptr<APIClient> singleClient;
                      // Sets the server up once; building the page again reuses it instead of
                      // listening a second time.
                      if (!alone) {
                          single.listen();
                          single.on("GET", "/words",
                                    test::Response::data(QJsonArray{quizWord("9", "whisper", "шёпот; шептать")}));
                          singleClient = std::make_unique<APIClient>(single.baseUrl(),
                                                                     std::make_unique<test::MemorySecretStore>());
                          alone = std::make_unique<words::WordsStore>(*singleClient);
                      }
                      PushQuizSheetServices s;
                      s.client = singleClient.get();
                      s.words = alone.get();
                      s.defaults = &pageDefaults();
                      s.fox = &b.fox;
                      s.feedback = &b.feedback;
                      // The page shows a round; nothing is reported from it.
                      s.quiz.practice = nullptr;
                      s.quiz.random = [](quint32) { return 0u; };
                      return static_cast<QWidget *>(PushQuizView::makeSheet(QStringLiteral("whisper"), s));
                  },
                  [](QWidget *p) {
                      PushQuizView *view = reach(p, 2);
                      // Does nothing if the round on show is not the typed one. Otherwise four of
                      // the seven letters are filled in and not submitted, which leaves the round
                      // open.
                      if (auto *type = qobject_cast<TypeRoundView *>(view->roundView()))
                          type->field()->setText(QStringLiteral("whis"));
                  }});
    // Solves rounds 0, 1 and 2, after which the result is on show.
    page(registry, "pushquiz-done", "meadow", [](QWidget *p) { reach(p, 3); });
}

} // namespace

VESK_GALLERY_PAGES(registerPushQuizPages)

} // namespace vesk::gallery
