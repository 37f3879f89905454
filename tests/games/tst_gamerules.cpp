/*
 * Plays the rules of each word game directly, with no widgets, and checks both the rules' own
 * state and the POST requests that reach a fake back end. A slot builds a Game around the shared
 * fixture, makes some moves, then compares scores, phases and recorded outcomes. Requests arrive
 * asynchronously, so slots wait for them with the QTRY macros or waitFor() before they read a
 * body. The fixture is set up before and torn down after each slot and data row, and the exact
 * request and feedback counts depend on that.
 */
#include "GameFixture.h"

#include "games/Dictation.h"
#include "games/FillBlank.h"
#include "games/TapWord.h"
#include "games/TimerChallenge.h"
#include "games/WordGuess.h"
#include "games/WordMatch.h"

#include "RoundTrip.h"

#include <QTest>

using namespace vesk;
using namespace vesk::games;
using namespace vesk::test;

// Makes the list type known to the meta-type system, through which the "states" column of
// scoreGuess_data() passes its values.
Q_DECLARE_METATYPE(QList<vesk::games::LetterState>)

namespace {

// Builds a New word, so the model's selection treats it as one to learn. The example is assigned
// only when there is text, which keeps "no example" apart from "an empty example".
words::Word word(const QString &id, const QString &term, const QString &translation, const QString &example = {})
{
    words::Word w;
    w.id = id;
    w.word = term;
    w.translation = translation;
    w.status = words::WordStatus::New;
    if (!example.isEmpty())
        w.example = example;
    return w;
}

// For n = 3 this gives w0/worda/t0, w1/wordb/t1 and w2/wordc/t2. All terms and translations
// differ, so no option is dropped as a look-alike and the counts in the slots come out exact. The
// terms are letters alone up to n = 26, after which the suffix runs past z.
QList<words::Word> testWords(int n)
{
    QList<words::Word> out;
    for (int i = 0; i < n; ++i)
        out << word(QStringLiteral("w%1").arg(i), QStringLiteral("word%1").arg(QChar('a' + i)),
                    QStringLiteral("t%1").arg(i));
    return out;
}

// The rules of one game over a fixed list of words, reporting to the fake back end.
template<typename Rules>
struct Game
{
    // The order of the members matters: the rules get pointers to the model and the reporter, so
    // these are declared first, are built first and outlive the rules when the struct is
    // destroyed. The fixture is held by reference and has to outlive the whole struct.
    GameFixture &bed;
    GameWordsModel model;
    GameReporter reporter;
    Rules rules;

    // The count is the most words the model will pick from the list, not the number it must find.
    // The exercise name goes to the reporter; slots for games where the learner types pass
    // "recall" in place of the default.
    Game(GameFixture &b, int count, const QList<words::Word> &list, const QString &exercise = QStringLiteral("recognition"))
        : bed(b)
        , model(count, &b.random)
        , reporter(exercise, b.practice.get(), *b.fox)
        , rules(RulesServices{&model, &reporter, b.fox.get(), &b.feedback})
    {
        // The words arrive after the rules have been built on an empty model. dictationTries()
        // reads current() without any start call, so it relies on the rules seeing words that were
        // loaded this late.
        model.buildGameWords(list);
    }

    // Gives the bodies in the order the requests were recorded and leaves the paths out. It suits
    // counting; a slot that must know which word was reported asks the fake for a path such as
    // /practice/w0 instead.
    QList<QJsonObject> posts() const
    {
        QList<QJsonObject> out;
        for (const RecordedRequest &r : bed.fake->requests())
            if (r.method == "POST")
                out << r.json();
        return out;
    }
};

using States = QList<LetterState>;
// One-letter names keep the expected rows of scoreGuess_data() as short as the words they stand
// beside.
constexpr auto C = LetterState::Correct;
constexpr auto P = LetterState::Present;
constexpr auto A = LetterState::Absent;

} // namespace

class TstGameRules : public QObject
{
    Q_OBJECT

    GameFixture bed;

private Q_SLOTS:
    // When the check in init() fails, QTest skips the slot itself, so no slot runs against a
    // fixture that did not come up.
    void init()
    {
        QVERIFY(bed.setUp());
        bed.fake->on("POST", "/practice/:id", Response::error(400, "refused")); // refused for good: not sent again
    }
    void cleanup() { bed.tearDown(); }

    // Each word becomes a question whose chips are the answer plus other words, six at most. With
    // 5 words that is the answer and the 4 others; with 10 it is the answer and 5 of the 9 others.
    void tapWordChips_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("chips");
        QTest::addRow("4") << 4 << 4;
        QTest::addRow("5") << 5 << 5;
        QTest::addRow("6") << 6 << 6;
        QTest::addRow("10") << 10 << 6;
    }
    void tapWordChips()
    {
        QFETCH(int, words);
        QFETCH(int, chips);
        // The limit of 10 equals the largest row, so the model keeps every word and the number of
        // questions can be compared with the number of words.
        Game<TapWordRules> g(bed, 10, testWords(words));
        g.rules.buildQuestions();
        QCOMPARE(g.rules.questionCount(), words);
        for (const Question &q : g.rules.questions())
            QCOMPARE(q.options.size(), chips);
    }

    // Six game words that all mean "ключ": the other options come from the learner's other
    // words, never show one text twice and never offer a second right answer.
    void optionsDifferFromTheAnswerAndEachOther_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<int>("options");
        // Four other words mean something else, in three texts.
        QTest::addRow("quiz") << "quiz" << 4;
        // Chips show the words themselves, so bolt and latch may stand side by side: the answer,
        // lock, door, bolt and latch make 5. The quiz and the timer show translations, where those
        // two read the same: ключ, замок, дверь and one засов make 4. gate is out in all three,
        // because "Ключ " trimmed and in lower case equals the answer.
        QTest::addRow("tap the word") << "tap" << 5;
        QTest::addRow("timer challenge") << "timer" << 4;
    }
    void optionsDifferFromTheAnswerAndEachOther()
    {
        QFETCH(QString, game);
        QFETCH(int, options);
        QList<words::Word> list;
        for (const char *text : {"key", "clue", "spring", "wrench", "source", "switch"}) {
            const QString term = QString::fromUtf8(text);
            list << word(term, term, QStringLiteral("ключ"));
        }
        for (const char *text : {"lock:замок", "door:дверь", "gate:Ключ ", "bolt:засов", "latch:засов"}) {
            const QString pair = QString::fromUtf8(text);
            // section() cuts at the colon and keeps everything else, so gate keeps its capital and
            // its trailing space. Those two are what make it a look-alike that a plain comparison
            // would miss.
            words::Word w = word(pair.section(':', 0, 0), pair.section(':', 0, 0), pair.section(':', 1));
            w.status = words::WordStatus::Learned; // not among the six game words
            list << w;
        }
        QList<Question> questions;
        if (game == "timer") {
            Game<TimerChallengeRules> g(bed, 6, list);
            g.rules.start();
            // round() holds just the present question, so each one is copied before the answer is
            // given. No tick is sent, so the clock cannot end the run before six questions are
            // collected.
            for (int i = 0; i < 6; ++i) {
                questions << *g.rules.round();
                g.rules.answer(g.rules.round()->word, g.rules.round()->word);
            }
        } else if (game == "tap") {
            Game<TapWordRules> g(bed, 6, list);
            g.rules.buildQuestions();
            questions = g.rules.questions();
        } else {
            Game<QuizRules> g(bed, 6, list);
            g.rules.buildQuestions();
            questions = g.rules.questions();
        }
        QCOMPARE(questions.size(), 6);
        for (const Question &q : questions) {
            QCOMPARE(q.options.size(), options);
            QVERIFY(q.options.contains(q.word));
            // Each set folds case, and the translations lose their outer spaces too, so two
            // options that look the same to a learner fall together and leave the set smaller than
            // the option list.
            QSet<QString> words, translations;
            int right = 0;
            for (const GameWord &o : q.options) {
                words.insert(o.word.toLower());
                translations.insert(o.translation.trimmed().toLower());
                // The comparison adds 0 or 1. The total must be 1: the answer itself and no other
                // option that means the same.
                right += o.translation.trimmed().toLower() == QStringLiteral("ключ");
            }
            QCOMPARE(right, 1);
            QCOMPARE(words.size(), options);
            if (game != "tap") // the options show translations
                QCOMPARE(translations.size(), options);
        }
    }

    void fillBlankChoosesSentencesWithExamples()
    {
        QList<words::Word> list;
        for (int i = 0; i < 12; ++i)
            list << word(QStringLiteral("e%1").arg(i), QStringLiteral("house"), QStringLiteral("дом"),
                         QStringLiteral("A big house here."));
        // Neither of these can become a sentence: the example of x does not contain "cat", and y
        // has no example. The limit of 50 lets all 14 words into the model, so it is
        // chooseSentences() that has to turn them away.
        list << word("x", "cat", "кот", "No match here.") << word("y", "dog", "собака");
        Game<FillBlankRules> g(bed, 50, list, QStringLiteral("recall"));
        g.rules.chooseSentences();
        // Twelve words qualify and ten are kept. The twelve share one text and one sentence, so
        // the ids starting with e are what tells them from x and y.
        QCOMPARE(g.rules.sentences().size(), 10);
        for (const GameWord &w : g.rules.sentences())
            QVERIFY(w.id.startsWith('e'));
        // The text is split around the blank and the spaces next to it stay with the pieces, so
        // the sentence can be put together again without adding any.
        QCOMPARE(FillBlankRules::pieces(QStringLiteral("A big ___ here.")),
                 std::make_pair(QStringLiteral("A big "), QStringLiteral(" here.")));
    }

    void fillBlankAnswers()
    {
        Game<FillBlankRules> g(bed, 50, {word("h", "house", "дом", "My house is old.")}, QStringLiteral("recall"));
        g.rules.chooseSentences();
        // Blank input is not an answer: check() returns false and the result stays Idle, so the
        // sentence can still be answered.
        QVERIFY(!g.rules.check(QStringLiteral("  ")));
        QCOMPARE(g.rules.result(), FillBlankRules::Result::Idle);
        // The return value says that the answer was taken, not that it was right. An added article
        // makes it Wrong, yet check() returns true.
        QVERIFY(g.rules.check(QStringLiteral("the house")));
        QCOMPARE(g.rules.result(), FillBlankRules::Result::Wrong);
        QVERIFY(!g.rules.check(QStringLiteral("house"))); // one answer per sentence
        QCOMPARE(g.rules.score(), 0);
        QCOMPARE(g.rules.streak(), 0);
        g.rules.advance();
        QVERIFY(g.rules.finished());
        // The request goes out asynchronously, so the count is polled until the report of the one
        // accepted answer has arrived.
        QTRY_COMPARE(g.posts().size(), 1);
    }

    void timerRunsAndBest()
    {
        Game<TimerChallengeRules> g(bed, 10, testWords(4));
        // Plays a whole run with the given number of right answers and tells whether it set a new
        // best. QVERIFY returns without a value on failure and cannot be used in a lambda that
        // returns bool, so a run that has not ended gives false and fails the caller's check. A
        // caller expecting false has to look at the phase as well to tell the two cases apart.
        const auto run = [&](int right) -> bool {
            g.rules.start();
            for (int i = 0; i < right; ++i) {
                const Question q = *g.rules.round();
                g.rules.answer(q.word, q.word);
            }
            // A run lasts 30 ticks. They are sent by hand, so no real time passes.
            for (int t = 0; t < 30; ++t)
                g.rules.tick();
            if (g.rules.phase() != TimerChallengeRules::Phase::Done)
                return false;
            return g.rules.newBest();
        };
        QVERIFY(run(5));
        QCOMPARE(g.rules.phase(), TimerChallengeRules::Phase::Done);
        // Equalling the best counts as a new best, so 5 after 5 passes. The 4 that follows falls
        // short and leaves best() at 5.
        QVERIFY(run(5));
        QVERIFY(!run(4));
        QCOMPARE(g.rules.best(), 5);
        QVERIFY(!run(0));
        // round() can still be read after the run has ended, which keeps the dereference valid;
        // the answer itself is refused.
        QVERIFY(!g.rules.answer(g.rules.round()->word, g.rules.round()->word)); // over
    }

    void timerReportsAWordOncePerRun()
    {
        Game<TimerChallengeRules> g(bed, 10, testWords(4));
        g.rules.start();
        const GameWord w = g.model.words().first();
        const QString path = QStringLiteral("/practice/") + w.id;
        // The asked word is passed as the second argument, so both calls concern the same word
        // whatever the round has moved on to.
        g.rules.answer(w, w);
        g.rules.answer(w, w);
        QVERIFY(bed.waitFor("POST", path));
        // waitFor() is content with the first POST, and a count taken straight after it could miss
        // a second one still on its way. The round trip in between gives that one time to show up.
        QVERIFY(roundTrip(*bed.fake, *bed.client));
        QCOMPARE(bed.fake->count("POST", path), 1);
        // A new run forgets which words were reported, so the same word is posted a second time.
        g.rules.start();
        g.rules.answer(w, w);
        QVERIFY(bed.waitFor("POST", path, 2));
    }

    // The rows pin down how far outside a target a drop still counts: 7 to the side hits and 9
    // misses, 3 above hits and 5 misses. The point at y 62 lies 6 below a and 6 above b, so the
    // upright margin must stay under half the gap of 12 or both targets would claim it.
    void hitTest_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("hit");
        // Targets at x 200…400, y 0…56 and y 68…124.
        QTest::addRow("7 left") << QPointF(193, 20) << "a";
        QTest::addRow("9 left") << QPointF(191, 20) << "";
        QTest::addRow("3 above") << QPointF(300, -3) << "a";
        QTest::addRow("5 above") << QPointF(300, -5) << "";
        QTest::addRow("between") << QPointF(300, 62) << "";
        QTest::addRow("inside b") << QPointF(300, 100) << "b";
    }
    void hitTest()
    {
        QFETCH(QPointF, point);
        QFETCH(QString, hit);
        const QList<TargetFrame> targets{{"a", QRectF(200, 0, 200, 56)}, {"b", QRectF(200, 68, 200, 56)}};
        // No hit is turned into an empty text, which is why the rows that miss expect "".
        QCOMPARE(hitTarget(targets, point).value_or(QString()), hit);
    }

    void wordMatchDrops()
    {
        Game<WordMatchRules> g(bed, 5, testWords(5));
        g.rules.shuffleTargets();
        // Letting go over no target is Beside and does not count as a miss, unlike a drop on
        // another word's target.
        QCOMPARE(g.rules.drop("w0", std::nullopt), WordMatchRules::Drop::Beside);
        QVERIFY(g.rules.missed().isEmpty());
        QCOMPARE(g.rules.drop("w0", QStringLiteral("w1")), WordMatchRules::Drop::Wrong);
        QVERIFY(g.rules.missed().contains("w0"));
        QCOMPARE(bed.fake->count("POST", "/practice/w0"), 0); // a wrong drop alone posts nothing
        // The miss is remembered until the word is matched, and the report goes out then. So w0 is
        // posted as "wrong" although this drop is right, while w2, matched at the first try, is
        // posted as "correct".
        QCOMPARE(g.rules.drop("w0", QStringLiteral("w0")), WordMatchRules::Drop::Right);
        QCOMPARE(g.rules.drop("w2", QStringLiteral("w2")), WordMatchRules::Drop::Right);
        QCOMPARE(bed.feedback.successes, 2);
        QCOMPARE(g.rules.drop("w3", QStringLiteral("w0")), WordMatchRules::Drop::Wrong); // matched target
        QCOMPARE(g.rules.drop("w0", QStringLiteral("w0")), WordMatchRules::Drop::Beside); // can't drag a match
        QTRY_COMPARE(g.posts().size(), 2);
        QCOMPARE(bed.fake->requests("POST", "/practice/w0").first().json().value("outcome").toString(),
                 QStringLiteral("wrong"));
        QCOMPARE(bed.fake->requests("POST", "/practice/w2").first().json().value("outcome").toString(),
                 QStringLiteral("correct"));
        for (const QString id : {"w1", "w3", "w4"})
            g.rules.drop(id, id);
        QVERIFY(g.rules.finished());
        g.rules.restart(testWords(5));
        QVERIFY(g.rules.matched().isEmpty());
        QCOMPARE(bed.feedback.successes, 6); // five matches and the reset
        g.rules.drop("w2", QStringLiteral("w2"));
        QVERIFY(bed.waitFor("POST", "/practice/w2", 2)); // a new round reports again
    }

    // big and large have the same translation, so their targets cannot be told apart on screen. A
    // drop of big on the target of large counts as right, and the two targets change places so
    // that each word still owns one.
    void wordMatchLookAlikeTargetsSwap()
    {
        QList<words::Word> list = testWords(4);
        list << word("big", "big", "большой") << word("large", "large", "большой");
        Game<WordMatchRules> g(bed, 6, list);
        g.rules.shuffleTargets();
        // Gives the index of a word's target, or -1 when there is none. The place of large has to
        // be read before the drop, because the drop moves it.
        const auto position = [&](const QString &id) {
            for (int i = 0; i < g.rules.targets().size(); ++i)
                if (g.rules.targets()[i].id == id)
                    return i;
            return -1;
        };
        const int largeAt = position("large");
        QCOMPARE(g.rules.drop("big", QStringLiteral("large")), WordMatchRules::Drop::Right);
        QCOMPARE(position("big"), largeAt);
        QVERIFY(g.rules.isMatched("big"));
        QTRY_COMPARE(bed.fake->count("POST", "/practice/big"), 1);
        QCOMPARE(bed.fake->requests("POST", "/practice/big").first().json().value("outcome").toString(),
                 QStringLiteral("correct"));
    }

    void dictationTries()
    {
        Game<DictationRules> g(bed, 10, {word("h", "house", "дом"), word("c", "cat", "кот"), word("d", "dog", "пёс"),
                                         word("m", "mouse", "мышь")},
                               QStringLiteral("recall"));
        // The model shuffles, so the list is built again until house comes first. The rules take
        // up the rebuilt list without being restarted.
        while (g.rules.current()->id != "h")
            g.model.buildGameWords({word("h", "house", "дом"), word("c", "cat", "кот"), word("d", "dog", "пёс"),
                                    word("m", "mouse", "мышь")});
        // Blank input is Ignored and costs nothing. After it, one real mistake marks the answer
        // wrong but does not yet allow the word to be revealed.
        QCOMPARE(g.rules.check(QStringLiteral("  ")), DictationRules::Check::Ignored);
        QCOMPARE(g.rules.mistakes(), 0);
        QCOMPARE(g.rules.check(QStringLiteral("hose")), DictationRules::Check::Wrong);
        QVERIFY(g.rules.wrongMark());
        QVERIFY(!g.rules.canReveal());
        // Case is ignored, so House solves the word. The score stays 0 because of the earlier
        // mistake: a point is for a word without one.
        QCOMPARE(g.rules.check(QStringLiteral("House")), DictationRules::Check::Right);
        QCOMPARE(g.rules.score(), 0);
        QVERIFY(g.rules.solved());
        QCOMPARE(g.rules.check(QStringLiteral("house")), DictationRules::Check::Ignored);
        g.rules.advance();
        QCOMPARE(g.rules.index(), 1);
        QCOMPARE(g.rules.mistakes(), 0);
        QTRY_COMPARE(bed.fake->count("POST", "/practice/h"), 1);
        QCOMPARE(bed.fake->requests("POST", "/practice/h").first().json().value("outcome").toString(),
                 QStringLiteral("wrong"));

        // Two mistakes on the second word open the reveal. They are also enough for its report:
        // the total reaches two requests, one for h and one for this word, before it is solved.
        g.rules.check(QStringLiteral("x"));
        g.rules.check(QStringLiteral("y"));
        QVERIFY(g.rules.canReveal());
        QTRY_COMPARE(int(bed.fake->requests().size()), 2);
        const int posts = int(bed.fake->requests().size());
        // The reveal solves the word without a point. The request count taken before it must still
        // hold after the round trip, so the reveal sends no second report.
        QVERIFY(g.rules.reveal());
        QVERIFY(g.rules.solved());
        QCOMPARE(g.rules.score(), 0);
        QVERIFY(roundTrip(*bed.fake, *bed.client));
        QCOMPARE(int(bed.fake->requests().size()), posts);
    }

    void scoreGuess_data()
    {
        QTest::addColumn<QString>("guess");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<States>("states");
        // Exact places are settled first and use up their letter. In paper against apple the third
        // p is exact, which leaves a, p, l and e: the first p, the a and the e are Present and the
        // r is Absent.
        QTest::addRow("paper vs apple") << "paper" << "apple" << States{P, P, C, P, A};
        // The third b and the y are exact, which leaves a, b and e. The first b takes the last
        // free b, so the fourth letter, another b, is Absent although abbey contains that letter.
        QTest::addRow("bobby vs abbey") << "bobby" << "abbey" << States{P, A, C, A, C};
        QTest::addRow("capitals") << "LONDON" << "london" << States{C, C, C, C, C, C};
    }
    void scoreGuess()
    {
        QFETCH(QString, guess);
        QFETCH(QString, answer);
        QFETCH(States, states);
        QCOMPARE(WordGuessRules::scoreGuess(guess, answer), states);
    }

    // A word fits when it is one run of unaccented Latin letters of a suitable length: 8 letters
    // fit, 9 and 2 do not. Capitals are no obstacle, while a hyphen, an apostrophe, an accent or a
    // space is.
    void pool_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("fits");
        QTest::addRow("London") << "London" << true;
        QTest::addRow("run-up") << "run-up" << false;
        QTest::addRow("don't") << "don't" << false;
        QTest::addRow("café") << "café" << false;
        QTest::addRow("ok") << "ok" << false;
        QTest::addRow("abcdefghi") << "abcdefghi" << false;
        QTest::addRow("abcdefgh") << "abcdefgh" << true;
        QTest::addRow("hello world") << "hello world" << false;
    }
    void pool()
    {
        QFETCH(QString, term);
        QFETCH(bool, fits);
        QCOMPARE(WordGuessRules::fitsPool(term), fits);
    }

    void wordGuessPlay()
    {
        Game<WordGuessRules> g(bed, 40, {word("a", "apple", "яблоко"), word("p", "a phrase", "фраза")},
                               QStringLiteral("recall"));
        g.rules.drawPool();
        // The phrase has a space and stays out of the pool, so apple is the one word in play and
        // the end of this word is the end of the game.
        QCOMPARE(g.rules.pool().size(), 1);
        QCOMPARE(g.rules.hiddenWord(), QStringLiteral("apple"));
        for (QChar c : QStringLiteral("paperx"))
            g.rules.typeLetter(c);
        QCOMPARE(g.rules.current(), QStringLiteral("paper")); // a sixth letter is ignored
        g.rules.submit();
        const auto keys = g.rules.keyboardStates();
        // The first p of paper is Present and the third letter, also p, is Correct; the key keeps
        // the better of the two. A letter not yet guessed has no entry at all.
        QCOMPARE(keys.value('p'), C);
        QCOMPARE(keys.value('a'), P);
        QCOMPARE(keys.value('e'), P);
        QCOMPARE(keys.value('r'), A);
        QVERIFY(!keys.contains('z'));

        for (QChar c : QStringLiteral("appl"))
            g.rules.typeLetter(c);
        g.rules.submit(); // four letters
        QCOMPARE(g.rules.shake(), 1);
        QCOMPARE(bed.feedback.errors, 1);
        QCOMPARE(g.rules.guesses().size(), 1);

        // A refused guess stays in the row, so letters are still there when the next guess begins.
        // The loop below empties the row before each word for that reason; after an accepted guess
        // it is empty already.
        g.rules.deleteLetter();
        for (const QString guess : {"xxxx", "yyyyy", "zzzzz", "qqqqq"}) {
            while (!g.rules.current().isEmpty())
                g.rules.deleteLetter();
            for (QChar c : QString(guess))
                g.rules.typeLetter(c);
            g.rules.submit();
            // The number of accepted guesses after the four words is 1, 2, 3 and 4, so the hint
            // shows from zzzzz on. Counting the refused xxxx would bring it one word too early.
            QCOMPARE(g.rules.showsHint(), g.rules.guesses().size() >= 3 && g.rules.guesses().size() <= 5);
        }
        QCOMPARE(g.rules.guesses().size(), 4); // "xxxx" was refused
        // These are the fifth and sixth guesses. The sixth ends the word, which hides the hint and
        // reports the outcome as wrong.
        for (const QString guess : {"wwwww", "vvvvv"}) {
            for (QChar c : QString(guess))
                g.rules.typeLetter(c);
            g.rules.submit();
        }
        QVERIFY(g.rules.over());
        QVERIFY(!g.rules.showsHint());
        QTRY_COMPARE(bed.fake->count("POST", "/practice/a"), 1);
        QCOMPARE(bed.fake->requests("POST", "/practice/a").first().json().value("outcome").toString(),
                 QStringLiteral("wrong"));
        // Keys after the word is over change nothing.
        const auto before = g.rules.keyboardStates();
        g.rules.typeLetter('a');
        g.rules.submit();
        QCOMPARE(g.rules.current(), QString());
        QCOMPARE(g.rules.keyboardStates(), before);
        g.rules.nextWord();
        QVERIFY(g.rules.finished());
    }

    // With no word that fits, drawing the pool succeeds but leaves nothing in play, and inPlay()
    // is how a caller can tell.
    void onlyPhrasesGiveAnEmptyPool()
    {
        Game<WordGuessRules> g(bed, 40, {word("p", "a phrase", "фраза"), word("q", "give up", "сдаться")});
        g.rules.drawPool();
        QVERIFY(g.rules.pool().isEmpty());
        QVERIFY(!g.rules.inPlay());
    }
};

QTEST_MAIN(TstGameRules)
#include "tst_gamerules.moc"
