// The rules of the choice, match and recall steps, in virtual time.
#include "core/time/Clock.h"
#include "training/StepRules.h"
#include "training/TrainingFixture.h"
#include "ui/fox/FoxReaction.h"

#include <QSignalSpy>
#include <QTest>

using namespace vesk;
using namespace vesk::training;
using vesk::test::W;
using vesk::FoxMood;

Q_DECLARE_METATYPE(std::optional<qint64>)

class TstStepRules : public QObject
{
    Q_OBJECT

    std::unique_ptr<VirtualClock> clock;
    // Made after the clock and released before the instance is cleared, since its moods run out in
    // that clock's time.
    std::unique_ptr<vesk::ui::FoxReaction> fox;

    void advance(Millis by)
    {
        // Timers that fall due may post further events, so the queue is processed twice to deliver
        // those too.
        clock->advance(by);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<VirtualClock>();
        Clock::setInstance(clock.get());
        // The mood callback does nothing; the tests read mood() instead.
        fox = std::make_unique<vesk::ui::FoxReaction>([](FoxMood) {});
    }
    void cleanup()
    {
        fox.reset();
        Clock::setInstance(nullptr);
    }

    void choice_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<bool>("right");
        QTest::addRow("right") << "кот" << true;
        QTest::addRow("wrong") << "пёс" << false;
    }
    void choice()
    {
        QFETCH(QString, pick);
        QFETCH(bool, right);
        ChoiceStep step(TrainingStep::choice(W("1").word("cat"), {"пёс", "кот", "дом"}, "кот"));
        QSignalSpy answered(&step, &ChoiceStep::answered);
        step.setPaused(true);
        // A paused step refuses the pick without using it up: the same pick works after the pause.
        QVERIFY(!step.pick(pick));
        QCOMPARE(step.tint("кот"), Tint::None);
        step.setPaused(false);
        QVERIFY(!step.canGoNext());
        QVERIFY(step.pick(pick));
        QCOMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), right);
        // The right option turns to Success in both rows, so a wrong pick shows the answer as
        // well.
        QCOMPARE(step.tint("кот"), Tint::Success);
        QCOMPARE(step.tint("пёс"), right ? Tint::None : Tint::Danger);
        QCOMPARE(step.tint("дом"), Tint::None);
        QVERIFY(step.canGoNext());
        // A second pick, on any option, does nothing.
        QVERIFY(!step.pick("дом"));
        QVERIFY(!step.pick(pick));
        QCOMPARE(answered.count(), 1);
    }

    void matchRightAndWrongPairs()
    {
        const QList<words::Word> words{W("a").word("cat").translation("кот"), W("b").word("dog").translation("собака"),
                                W("c").word("house").translation("дом")};
        MatchStep step(words, *fox);
        QCOMPARE(step.right().size(), 3);
        QSignalSpy matched(&step, &MatchStep::pairMatched);
        QSignalSpy missed(&step, &MatchStep::wordMissed);
        QSignalSpy solved(&step, &MatchStep::solved);

        // Nothing picked: the right column does nothing.
        QVERIFY(!step.rightEnabled("a"));
        // A right cell needs a selected left word, so this call neither matches nor counts as a
        // miss.
        step.pickRight("a");
        QCOMPARE(step.matchedCount(), 0);

        step.pickLeft("a");
        QCOMPARE(step.leftTint("a"), Tint::Accent);
        step.pickRight("a");
        QCOMPARE(step.leftTint("a"), Tint::Success);
        QCOMPARE(step.rightTint("a"), Tint::Success);
        QVERIFY(!step.leftEnabled("a"));
        QCOMPARE(fox->mood(), FoxMood::Happy);
        advance(1800ms);
        QCOMPARE(fox->mood(), FoxMood::Idle);

        // A wrong pair: red for half a second, only the left word missed.
        step.pickLeft("b");
        step.pickRight("c");
        QCOMPARE(step.leftTint("b"), Tint::Danger);
        QCOMPARE(step.rightTint("c"), Tint::Danger);
        QCOMPARE(fox->mood(), FoxMood::Sad);
        // The miss is booked on b, the word picked on the left. c stays clean and can still count
        // as a first try below.
        QCOMPARE(step.missed(), QSet<QString>{"b"});
        advance(499ms);
        QCOMPARE(step.rightTint("c"), Tint::Danger);
        advance(1ms);
        QCOMPARE(step.rightTint("c"), Tint::None);
        // Missing the same word again: error feedback once.
        step.pickLeft("b");
        step.pickRight("c");
        QCOMPARE(missed.count(), 1);

        // No time has passed since the second miss, so the half second of red does not block the
        // next pair.
        step.pickLeft("c");
        step.pickRight("c");
        step.pickLeft("b");
        // a and c are matched and b is just selected; solved waits for the last pair.
        QVERIFY(solved.isEmpty());
        step.pickRight("b");
        QCOMPARE(matched.count(), 3);
        QCOMPARE(solved.count(), 1);
        const auto results = solved.at(0).at(0).value<QList<MatchResult>>();
        QCOMPARE(results.size(), 3);
        // Results follow the order of the word list, a, b, c, although the pairs were matched in
        // the order a, c, b.
        QCOMPARE(results[0].word.id, "a");
        QCOMPARE(results[1].word.id, "b");
        QCOMPARE(results[2].word.id, "c");
        QCOMPARE(results[0].firstTry, true);
        QCOMPARE(results[1].firstTry, false);
        QCOMPARE(results[2].firstTry, true);
        QVERIFY(step.isSolved());
    }

    void matchPausedTakesNothing()
    {
        MatchStep step({W("a"), W("b")}, *fox);
        step.setPaused(true);
        step.pickLeft("a");
        QCOMPARE(step.selectedId(), std::nullopt);
        step.setPaused(false);
        step.pickLeft("a");
        step.setPaused(true);
        // The selection was made before the pause, so this checks that the right column is blocked
        // on its own.
        step.pickRight("a");
        QCOMPARE(step.matchedCount(), 0);
    }

    // Two words that show the same translation: either right cell answers either word.
    void matchSharedTranslation()
    {
        // The translations differ in case and full stop but normalise to the same text.
        MatchStep step({W("a").word("big").translation("большой"), W("b").word("large").translation("Большой.")}, *fox);
        step.pickLeft("a");
        step.pickRight("b");
        QVERIFY(step.leftMatched("a"));
        // Matches are kept per column: left a took right b, so right a is still free for left b.
        QVERIFY(step.rightMatched("b"));
        QVERIFY(step.missed().isEmpty());
        step.pickLeft("b");
        step.pickRight("a");
        QVERIFY(step.isSolved());
    }

    void recallWrongAnswers()
    {
        RecallStep step(W("1").word("house").translation("дом, здание"), words::RecallDirection::ToNative, *fox);
        QSignalSpy answered(&step, &RecallStep::answered);
        QVERIFY(!step.canCheck("   "));
        // Blank input is ignored before it is judged, so it costs no mistake.
        QCOMPARE(step.check("  \t "), RecallStep::Check::Ignored);
        QCOMPARE(step.mistakes(), 0);

        QCOMPARE(step.check("кот"), RecallStep::Check::Wrong);
        QCOMPARE(step.mistakes(), 1);
        QVERIFY(step.wrongHint());
        QCOMPARE(step.fieldTint(), Tint::Danger);
        QCOMPARE(step.banner()->title, "Not quite");
        QCOMPARE(fox->mood(), FoxMood::Sad);
        advance(1000ms);
        QCOMPARE(step.check("пёс"), RecallStep::Check::Wrong);
        QCOMPARE(step.mistakes(), 2);
        // The second mistake does not restart the hint: 1000 + 399 ms after the first it still
        // shows, and at 1400 ms it ends together with the banner.
        advance(399ms);
        QVERIFY(step.wrongHint());
        advance(1ms); // 1.4 s after the first, 0.4 s after the second
        QVERIFY(!step.wrongHint());
        QCOMPARE(step.banner(), std::nullopt);

        // Accepted as a start of the second variant, "здание".
        QCOMPARE(step.check("Здан"), RecallStep::Check::Correct);
        QCOMPARE(answered.count(), 1);
        // The numbers are the tips used, 0, and the mistakes, 2; the blank check is not among
        // them.
        QCOMPARE(answered.at(0).at(0).value<RecallAnswer>(), (RecallAnswer{"correct", 0, 2}));
        // The answer text lists both variants, not just the one that was matched.
        QCOMPARE(step.answerText(), "дом · здание");
        // The step is closed once answered: neither another check nor finish() may emit a second
        // result.
        QCOMPARE(step.check("дом"), RecallStep::Check::Ignored);
        step.finish("skipped");
        QCOMPARE(answered.count(), 1);
    }

    void recallRevealAfterTip()
    {
        RecallStep step(W("1").word("Run").translation("бежать"), words::RecallDirection::ToEnglish, *fox);
        // Towards English the spoken word would give the answer away, so speaking is possible only
        // once the step is finished.
        QVERIFY(!step.canSpeak());
        QCOMPARE(step.promptWord(), "бежать");
        QSignalSpy answered(&step, &RecallStep::answered);
        step.check("walk");
        step.useTip();
        step.setPaused(true);
        // Finishing while paused has no effect and is not remembered; it must be called again
        // after the pause.
        step.finish("revealed");
        QVERIFY(answered.isEmpty());
        step.setPaused(false);
        step.finish("revealed");
        QCOMPARE(answered.at(0).at(0).value<RecallAnswer>(), (RecallAnswer{"revealed", 1, 1}));
        QCOMPARE(step.banner()->title, "The answer");
        QCOMPARE(step.banner()->tone, Tint::Warning);
        // The answer keeps its capital: the text shown is the stored word, not the normalised key.
        QCOMPARE(step.answerText(), "Run");
        QVERIFY(step.canSpeak());
        QVERIFY(!step.canTip());
    }

    void recallGainTitle_data()
    {
        QTest::addColumn<std::optional<qint64>>("gain");
        QTest::addColumn<QString>("title");
        QTest::addRow("none") << std::optional<qint64>() << "Correct!";
        QTest::addRow("zero") << std::optional<qint64>(0) << "Correct!";
        QTest::addRow("negative") << std::optional<qint64>(-2) << "Correct!";
        QTest::addRow("three") << std::optional<qint64>(3) << "Correct! +3%";
    }
    void recallGainTitle()
    {
        QFETCH(std::optional<qint64>, gain);
        QFETCH(QString, title);
        RecallStep step(W("1").word("dog").translation("собака"), words::RecallDirection::ToNative, *fox);
        step.check("собака");
        QCOMPARE(step.banner()->title, "Correct!");
        // The gain arrives after the check and rewrites the title of the banner already shown.
        // Only a positive gain is added.
        step.setGain(gain);
        QCOMPARE(step.banner()->title, title);
    }

    void recallTipsAndLetters()
    {
        RecallStep step(W("1").word("house").translation("hause"), words::RecallDirection::ToEnglish, *fox);
        step.useTip();
        step.useTip();
        step.useTip();
        // The third call changes nothing, as two tips are the most a step has.
        QCOMPARE(step.tipsUsed(), 2);
        const TipContent tips = step.tips();
        // The letters come from "house", the answer in this direction: "h" and 5 - 1 = 4 blanks,
        // each followed by a space.
        QCOMPARE(RecallStep::letterPattern(*tips.firstLetter, tips.length), "h _ _ _ _ ");
        // With the length unknown, no blanks are drawn that would hint at it.
        QCOMPARE(RecallStep::letterPattern("x", std::nullopt), "x ");
    }
};


QTEST_GUILESS_MAIN(TstStepRules)
#include "tst_steprules.moc"
