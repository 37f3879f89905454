/*
 * Builds the game screens' widgets one by one, without the screens around them, and checks what a
 * player would see: visibility, texts, clickable buttons and, for the answer option, the painted
 * colours. Each slot makes its own widgets, so most state ends with the slot. Two things outlive
 * it: the coach held by the test object, and the reduce-motion setting of the single
 * AnimationClock, which progressStripClampsAndSprings() leaves switched on for the slots after it.
 */
#include "core/i18n/Localization.h"
#include "ui/AnimationClock.h"
#include "ui/AnswerOption.h"
#include "ui/GameGate.h"
#include "ui/GameResultView.h"
#include "ui/Pill.h"
#include "ui/ProgressStrip.h"
#include "ui/ScoreBadge.h"
#include "ui/Spinner.h"
#include "ui/StreakCounter.h"
#include "ui/Theme.h"
#include "ui/WordProgressRing.h"
#include "ui/fox/FoxMascot.h"
#include "ui/fox/FoxReaction.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace vesk;
using namespace vesk::ui;

// Qt Test runs the slots in declaration order on one object, so the coach's hidden flag carries
// over from slot to slot. Its mood callback does nothing.
class TstGameViews : public QObject
{
    Q_OBJECT

    FoxReaction coach{[](FoxMood) {}};

private Q_SLOTS:
    void gateShowsASpinnerWhileLoadingThenTheNotice()
    {
        GameGate gate(GameGate::State::Loading);
        gate.resize(400, 400);
        // isVisible() is false for children of a window that is not shown. Without this the
        // spinner check would fail, and the checks that the button is hidden would prove nothing.
        gate.show();
        QVERIFY(gate.spinner()->isVisible());
        QVERIFY(!gate.refreshButton()->isVisible());
        QVERIFY(gate.noticeText().isEmpty());

        gate.setState(GameGate::State::NotEnoughWords);
        QVERIFY(!gate.spinner()->isVisible());
        QVERIFY(gate.noticeText().contains(QLatin1String("4")));
        // A "{{" left in the text would mean that a placeholder of the translation was not filled
        // in.
        QVERIFY(!gate.noticeText().contains(QLatin1String("{{")));
        QVERIFY(!gate.refreshButton()->isVisible());

        gate.setState(GameGate::State::LoadFailed);
        QCOMPARE(gate.noticeText(), localized(QStringLiteral("games.loadFailed")));
        // If localized() gave back the key itself, the comparison above would still pass; this one
        // rules that out.
        QVERIFY(gate.noticeText() != QStringLiteral("games.loadFailed"));
        QVERIFY(gate.refreshButton()->isVisible());
        QSignalSpy refresh(&gate, &GameGate::refreshRequested);
        QTest::mouseClick(gate.refreshButton(), Qt::LeftButton);
        QCOMPARE(refresh.size(), 1);
    }

    void resultViewShowsWhatItIsGiven()
    {
        // Shared by two of the views below. Only the last one is clicked, so the final value of 1
        // comes from its action alone.
        int runs = 0;
        // The values are mood, title, text, badge, button label and action. An action without a
        // label gives no button.
        GameResultView withBadge({FoxMood::Happy, "Time's up!", "You got 3 correct", QStringLiteral("NEW BEST"),
                                  std::nullopt, [&] { ++runs; }},
                                 coach);
        QVERIFY(withBadge.badge());
        QCOMPARE(withBadge.badge()->text(), QStringLiteral("NEW BEST"));
        QVERIFY(!withBadge.actionButton());
        QCOMPARE(withBadge.fox()->mood(), FoxMood::Happy);
        QCOMPARE(withBadge.fox()->side(), 140);

        // The opposite case: a label with an empty action gives no button either.
        GameResultView titleOnly({FoxMood::Sad, "x", "y", std::nullopt, QStringLiteral("Play again"), {}}, coach);
        QVERIFY(!titleOnly.actionButton());

        GameResultView full({FoxMood::Idle, "<b>Quiz</b>", "s", std::nullopt, QStringLiteral("Play again"),
                             [&] { ++runs; }},
                            coach);
        // The title is plain text, so the "<b>" in it is shown as typed and not taken as markup.
        QCOMPARE(full.titleLabel()->textFormat(), Qt::PlainText);
        QVERIFY(full.actionButton());
        QTest::mouseClick(full.actionButton(), Qt::LeftButton);
        QTRY_COMPARE(runs, 1);
    }

    void resultViewHidesTheCoachWhileShown()
    {
        // The coach is shared between slots, so the test sets the starting state itself.
        coach.setHidden(false);
        {
            // The inner block makes the view's destructor run before the check that follows it.
            GameResultView view({FoxMood::Happy, "t", "s", {}, {}, {}}, coach);
            // Building a view is not enough to hide the coach; showing it is.
            QVERIFY(!coach.isHidden());
            view.show();
            QVERIFY(coach.isHidden());
            view.hide();
            QVERIFY(!coach.isHidden());
            view.show();
            QVERIFY(coach.isHidden());
        }
        QVERIFY(!coach.isHidden()); // its destructor shows the coach again
        // Shown again even when something else had hidden it before.
        coach.setHidden(true);
        {
            GameResultView view({FoxMood::Happy, "t", "s", {}, {}, {}}, coach);
            view.show();
        }
        QVERIFY(!coach.isHidden());
    }

    void progressStripClampsAndSprings()
    {
        // The fraction is kept within 0 to 1: -0.2 becomes 0 here, and 1.5 becomes 1 below.
        ProgressStrip strip(-0.2);
        QCOMPARE(strip.fraction(), 0.0);
        strip.setFraction(1.5);
        QCOMPARE(strip.fraction(), 1.0);
        QCOMPARE(strip.height(), 6);

        // The spring runs only with reduce-motion off, so this has to come before the next change
        // of the fraction.
        AnimationClock::instance().setReduceMotion(false);
        strip.setFraction(0.3);
        QVERIFY(strip.isAnimating());
        // The spring lands on the target only within rounding: wait for that, not for equality.
        QTRY_VERIFY(qFuzzyCompare(strip.shownFraction(), 0.3));
        strip.setFraction(0.4);
        QVERIFY(strip.isAnimating());
        // Right after the change the shown value is still near 0.3: it travels to 0.4 and does not
        // jump.
        QVERIFY(strip.shownFraction() < 0.4);
        // Switched on while the spring to 0.4 is still running. The next setFraction() has to end
        // that motion and show 0.9 at once.
        AnimationClock::instance().setReduceMotion(true);
        strip.setFraction(0.9);
        QVERIFY(!strip.isAnimating());
        QCOMPARE(strip.shownFraction(), 0.9);
    }

    void counters()
    {
        ScoreBadge score(7);
        QCOMPARE(score.text(), QStringLiteral("7"));
        QCOMPARE(score.iconName(), QStringLiteral("star.fill"));
        StreakCounter streak(0);
        QCOMPARE(streak.text(), QStringLiteral("0 streak"));
        QVERIFY(!streak.isActive());
        streak.setStreak(1);
        QCOMPARE(streak.text(), QStringLiteral("1 streak"));
        QVERIFY(streak.isActive());
        QVERIFY(streak.sizeHint().width() > score.sizeHint().width());
    }

    // A right answer is shown in the success colour, a wrong one in the danger colour, and an
    // option not yet chosen in neither.
    void answerOptionStates()
    {
        // Paints an option in the given state into an image, without showing it, and returns how
        // many pixels come close to the success and the danger colour.
        const auto shown = [](AnswerOption::State state) {
            AnswerOption o(QStringLiteral("дом"), state);
            o.resize(300, 60);
            const QImage image = o.grab().toImage();
            const auto near = [&](ColorToken token) {
                const QColor want = Theme::color(token);
                int n = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        // The sum is compared first, and the result adds 0 or 1. A pixel 7 off in
                        // each channel sums to 21 and counts; one 8 off sums to 24 and does not.
                        n += qAbs(c.red() - want.red()) + qAbs(c.green() - want.green()) + qAbs(c.blue() - want.blue()) < 24;
                    }
                return n;
            };
            return std::pair{near(ColorToken::Success), near(ColorToken::Danger)};
        };
        const auto [idleGreen, idleRed] = shown(AnswerOption::State::Idle);
        QCOMPARE(idleGreen, 0);
        QCOMPARE(idleRed, 0);
        const auto [rightGreen, rightRed] = shown(AnswerOption::State::Correct);
        // More than 20 pixels are asked for, so a few stray ones do not pass. On failure the count
        // is printed.
        QVERIFY2(rightGreen > 20 && rightRed == 0, qPrintable(QString::number(rightGreen)));
        const auto [wrongGreen, wrongRed] = shown(AnswerOption::State::Wrong);
        QVERIFY2(wrongRed > 20 && wrongGreen == 0, qPrintable(QString::number(wrongRed)));

        AnswerOption option(QStringLiteral("a long translation that has to wrap over more than one line here"));
        // The narrower width needs more lines, so it has to ask for more height.
        QVERIFY(option.heightForWidth(200) > option.heightForWidth(800));
        QSignalSpy clicks(&option, &QAbstractButton::clicked);
        option.resize(300, option.heightForWidth(300));
        option.show();
        option.setState(AnswerOption::State::Wrong);
        QTest::mouseClick(&option, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1); // never disables itself
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstGameViews)
#include "tst_gameviews.moc"
