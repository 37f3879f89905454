/*
 * Checks the numbers behind the fox's animation without a window, from the bottom up. Single key
 * tracks come first, then the resting pose as a function of time, then the blending of two poses,
 * and last the driver that picks a mood and fades between moods. Time is passed in as plain
 * seconds, so a pose can be sampled at an exact instant and no test has to wait. A method whose
 * name ends in _data fills the table of rows for the method of the same name, which Qt Test then
 * runs once per row. Each test makes its own driver, so no state passes from one test to the next.
 */
#include "ui/fox/FoxDriver.h"
#include "core/fox/FoxMood.h"
#include "ui/fox/FoxPose.h"

#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

using namespace vesk;
using namespace vesk::ui;
using P = FoxParam;

// Qt Test carries column values in a QVariant, so these types must be known to the meta-type
// system. The macro specialises a template of the global namespace, which is why it stands outside
// any namespace and takes fully qualified names.
Q_DECLARE_METATYPE(std::vector<vesk::ui::FoxKey>)
Q_DECLARE_METATYPE(vesk::FoxMood)
Q_DECLARE_METATYPE(vesk::ui::FoxParam)

namespace {
// The tolerance is absolute, so it also works around zero, where the relative comparison QCOMPARE
// uses for doubles accepts practically nothing but zero itself.
bool near(double a, double b, double eps = 1e-6)
{
    return std::abs(a - b) <= eps;
}

// A new driver shows its first mood at once, so the result is the pure mood pose at t with no
// trace of a blend. Reusing one driver for several moods would mix the previous pose into the
// first 0.3 s.
FoxPose moodPose(FoxMood mood, double t)
{
    FoxDriver driver(0);
    return driver.setDriverMood(mood, t);
}
} // namespace

class TstFoxPose : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void moodNames()
    {
        // A new mood changes this count, and it then also needs a name that converts back to the
        // same value.
        QCOMPARE(int(allFoxMoods.size()), 8);
        for (FoxMood mood : allFoxMoods)
            QCOMPARE(foxMoodFromName(foxMoodName(mood)), mood);
        QCOMPARE(foxMoodName(FoxMood::Searching), QStringLiteral("searching"));
        // The lookup is case-sensitive and reports an unknown or empty name as no value instead of
        // falling back to some mood.
        QVERIFY(!foxMoodFromName(QStringLiteral("Idle")));
        QVERIFY(!foxMoodFromName(QString()));
    }

    void trackValues_data()
    {
        QTest::addColumn<std::vector<FoxKey>>("keys");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("expected");
        // Key times are fractions of the period, not seconds: with a period of 2, t = 1.0 gives s
        // = 0.5 and lands on the middle key.
        const std::vector<FoxKey> tri{{0, 0}, {0.5, 10}, {1, 0}};
        QTest::addRow("s = 0 gives the first value") << tri << 0.0 << 2.0 << 0.0;
        QTest::addRow("exact key time") << tri << 1.0 << 2.0 << 10.0;
        QTest::addRow("eased midpoint") << tri << 0.5 << 2.0 << 5.0;
        // t = 0.25 gives s = 0.125, a quarter of the way through the first segment. Smoothstep u *
        // u * (3 - 2u) is then 0.0625 * 2.5 = 0.15625, so the value is 1.5625, where linear
        // interpolation would give 2.5.
        QTest::addRow("eased quarter") << tri << 0.25 << 2.0 << 10 * 0.0625 * 2.5;
        // 5.0 / 2.0 is two and a half periods; only the half counts, so this reads the middle key
        // again.
        QTest::addRow("repeats every period") << tri << 5.0 << 2.0 << 10.0;
        // The instant stays just inside the period, because at t = 2.0 the track would wrap to its
        // first key. Both ends hold 0 here, so the loop has no jump.
        QTest::addRow("just before the end approaches the last value") << tri << 1.9999 << 2.0 << 0.0;
        QTest::addRow("single key") << std::vector<FoxKey>{{0, 4}} << 0.7 << 1.0 << 4.0;
        QTest::addRow("no keys") << std::vector<FoxKey>{} << 0.7 << 1.0 << 0.0;
        // Two keys at the same time make a jump. At exactly 0.5 the earlier key still wins, and
        // the later one takes over only after it; dividing by the segment's zero length must not
        // happen on the way.
        const std::vector<FoxKey> step{{0, 0}, {0.5, 0}, {0.5, 10}, {1, 10}};
        QTest::addRow("zero-length segment: at the key") << step << 0.5 << 1.0 << 0.0;
        QTest::addRow("zero-length segment: just after") << step << 0.5000001 << 1.0 << 10.0;
        const std::vector<FoxKey> tiny{{0, 0}, {0.5, 0}, {0.50002, 10}, {1, 10}};
        // A 0.00002 segment counts as 0.0001 long: u = 0.2, smoothstep 0.104.
        QTest::addRow("short segment counts as 0.0001") << tiny << 0.50002 << 1.0 << 1.04;
    }
    void trackValues()
    {
        QFETCH(std::vector<FoxKey>, keys);
        QFETCH(double, t);
        QFETCH(double, period);
        QFETCH(double, expected);
        const double got = trackValue(FoxTrack(keys), t, period);
        // 1e-3 leaves room for the rows that sit a tiny step beside a key.
        QVERIFY2(near(got, expected, 1e-3), qPrintable(QString::number(got, 'g', 10)));
    }

    void basePoseAtZero()
    {
        const FoxPose pose = basePose(0);
        // The resting pose sets only part of the parameters. A parameter that is not held differs
        // from one held at 0 in holds() and count(), though both read as 0.
        QCOMPARE(pose.count(), 22);
        QCOMPARE(pose[P::lidScale], 0.0);
        QCOMPARE(pose[P::tailRot], -5.0);
        QCOMPARE(pose[P::armRRot], -3.0);
        // The tail tip swings between -4 and 5 on a cosine of 2.6 s, shifted by 0.25 s against the
        // tail itself. At time 0 it is therefore already off its lowest point, at about -3.2,
        // while tailRot stands at its own minimum of -5.
        const double tip = 9 * (1 - std::cos(2 * std::numbers::pi * 0.25 / 2.6)) / 2 - 4;
        QVERIFY(near(pose[P::tailTipRot], tip));
        QCOMPARE(pose[P::headY], 0.0);
        QCOMPARE(pose[P::earRRot], 0.0);
        QCOMPARE(pose[P::bodyScaleY], 1.0);
        for (P p : {P::charScaleY, P::eyeScale, P::noseScale, P::mouthClosedOpacity, P::armLOpacity})
            QCOMPARE(pose[p], 1.0);
        QVERIFY(!pose.holds(P::charY));
        QCOMPARE(pose[P::charY], 0.0); // absent reads as 0
    }

    void baseMotion_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<FoxParam>("param");
        QTest::addColumn<double>("expected");
        // The blink peaks at 0.1 and is over by 0.2; the row at 4.3 hits the same peak one cycle
        // of 4.2 s later.
        QTest::addRow("blink peak") << 0.1 << P::lidScale << 1.03;
        QTest::addRow("blink over") << 0.2 << P::lidScale << 0.0;
        QTest::addRow("next blink") << 4.3 << P::lidScale << 1.03;
        QTest::addRow("breath in") << 1.5 << P::headY << -3.0;
        QTest::addRow("breath body") << 1.5 << P::bodyScaleY << 1.025;
        // 1.3 is half of the 2.6 s sway, so tail and arm are at the far end from where they stand
        // at time 0.
        QTest::addRow("sway top") << 1.3 << P::tailRot << 6.0;
        QTest::addRow("sway arm") << 1.3 << P::armRRot << 5.0;
        QTest::addRow("ear flick") << 5.58 << P::earRRot << 7.0;
        QTest::addRow("ear rests") << 3.0 << P::earRRot << 0.0;
    }
    void baseMotion()
    {
        QFETCH(double, t);
        QFETCH(FoxParam, param);
        QFETCH(double, expected);
        QVERIFY2(near(basePose(t)[param], expected, 1e-6), qPrintable(QString::number(basePose(t)[param])));
    }

    void blendHoldsEveryParameter()
    {
        // The two poses share no parameter on purpose: each side has to stand in as 0 for what it
        // lacks, and the result holds the full set.
        FoxPose from;
        from.set(P::charY, -10);
        FoxPose to;
        to.set(P::headRot, 4);
        const FoxPose mid = blendPose(0.25, from, to);
        QCOMPARE(mid.count(), foxParamCount);
        // The weight is applied linearly: -10 * 0.75 + 0 * 0.25 = -7.5. Easing is thus up to the
        // caller, since an eased 0.25 would give about -8.44.
        QCOMPARE(mid[P::charY], -7.5);
        QCOMPARE(mid[P::headRot], 1.0);
        QCOMPARE(mid[P::eyeScale], 0.0);
        QCOMPARE(blendPose(0, from, to)[P::charY], -10.0);
        QCOMPARE(blendPose(1, from, to)[P::headRot], 4.0);
    }

    void moodGolden_data()
    {
        QTest::addColumn<FoxMood>("mood");
        QTest::addColumn<double>("t");
        QTest::addColumn<FoxParam>("param");
        QTest::addColumn<double>("expected");
        // The jump lasts 1.1 s and is highest at 45 percent of it, so the top comes at 0.495 s.
        // The rows at 0 and 1.1 pin both ends to the ground, which keeps the repeat free of a jump
        // in height.
        const double top = 1.1 * 0.45;
        QTest::addRow("happy top charY") << FoxMood::Happy << top << P::charY << -52.0;
        QTest::addRow("happy top stretch") << FoxMood::Happy << top << P::charScaleY << 1.03;
        QTest::addRow("happy top shadow") << FoxMood::Happy << top << P::shadowScale << 0.7;
        QTest::addRow("happy top shadow opacity") << FoxMood::Happy << top << P::shadowOpacity << 0.6;
        QTest::addRow("happy on the ground at 0") << FoxMood::Happy << 0.0 << P::charY << 0.0;
        QTest::addRow("happy full size at 0") << FoxMood::Happy << 0.0 << P::charScaleY << 1.0;
        QTest::addRow("happy on the ground at 1.1") << FoxMood::Happy << 1.1 << P::charY << 0.0;
        // At 0.1 the resting pose would be at its blink peak of 1.03; happy replaces the lid
        // value, so 0.12 shows that the blink is really gone.
        QTest::addRow("happy no blink") << FoxMood::Happy << 0.1 << P::lidScale << 0.12;
        QTest::addRow("happy mouth open") << FoxMood::Happy << 0.0 << P::mouthOpenOpacity << 1.0;
        QTest::addRow("thinking headRot") << FoxMood::Thinking << 0.0 << P::headRot << -6.0;
        QTest::addRow("thinking headX") << FoxMood::Thinking << 0.0 << P::headX << 0.0;
        QTest::addRow("thinking headY") << FoxMood::Thinking << 0.0 << P::headY << 0.0;
        QTest::addRow("thinking pupilX") << FoxMood::Thinking << 0.0 << P::pupilX << -8.0;
        QTest::addRow("thinking pupilY") << FoxMood::Thinking << 0.0 << P::pupilY << -9.0;
        QTest::addRow("thinking dot 1 at its start") << FoxMood::Thinking << 0.0 << P::dotScale1 << 0.6;
        QTest::addRow("thinking dot 3 at t = 1.0") << FoxMood::Thinking << 0.0 << P::dotScale3 << 0.8314815;
        QTest::addRow("thinking dot 3 opacity") << FoxMood::Thinking << 0.0 << P::dotOpacity3 << 0.4851852;
        QTest::addRow("thinking slow blink") << FoxMood::Thinking << 0.275 << P::lidScale << 1.03;
        QTest::addRow("searching sparkle 1 scale") << FoxMood::Searching << 0.3 << P::sparkleScale1 << 1.1291725;
        // The sparkles start one after another. One whose turn has not come must have zero scale
        // and zero opacity, not the values of some later point in its cycle.
        QTest::addRow("searching sparkle 2 waits") << FoxMood::Searching << 0.3 << P::sparkleScale2 << 0.0;
        QTest::addRow("searching sparkle 2 opacity waits") << FoxMood::Searching << 0.3 << P::sparkleOpacity2 << 0.0;
        QTest::addRow("searching sparkle 3 waits") << FoxMood::Searching << 0.3 << P::sparkleScale3 << 0.0;
        QTest::addRow("searching sparkle 3 opacity waits") << FoxMood::Searching << 0.3 << P::sparkleOpacity3 << 0.0;
        QTest::addRow("searching magnifier") << FoxMood::Searching << 0.0 << P::magOpacity << 1.0;
        // 1.5 is the top of the breath, where the resting pose has 1.025, so 1.0 here cannot be
        // mere chance.
        QTest::addRow("searching no breathing") << FoxMood::Searching << 1.5 << P::bodyScaleY << 1.0;
        // These rows fit a life of 2 s with starts 0.5 s apart: at 1.2 the marks are at 1.2 / 2 =
        // 0.6, 0.7 / 2 = 0.35 and 0.2 / 2 = 0.1, and the fourth, due at 1.5, stays at 0. At 2.5
        // the first mark is in its second life, at 0.5 / 2 = 0.25.
        QTest::addRow("typing mark 1") << FoxMood::Typing << 1.2 << P::markLife1 << 0.6;
        QTest::addRow("typing mark 2") << FoxMood::Typing << 1.2 << P::markLife2 << 0.35;
        QTest::addRow("typing mark 3") << FoxMood::Typing << 1.2 << P::markLife3 << 0.1;
        QTest::addRow("typing mark 4 not yet") << FoxMood::Typing << 1.2 << P::markLife4 << 0.0;
        QTest::addRow("typing mark 1 second life") << FoxMood::Typing << 2.5 << P::markLife1 << 0.25;
        QTest::addRow("typing tap") << FoxMood::Typing << 1.7 * 0.0706 << P::pawTypeLY << 7.0;
        // The right paw repeats the left paw's tap 0.12 s later, so the same depth is expected at
        // the shifted time.
        QTest::addRow("typing right paw lags") << FoxMood::Typing << 1.7 * 0.0706 + 0.12 << P::pawTypeRY << 7.0;
        QTest::addRow("typing laptop") << FoxMood::Typing << 0.0 << P::laptopOpacity << 1.0;
        QTest::addRow("wave arm down at 0") << FoxMood::Wave << 0.0 << P::armRRot << 70.0;
        QTest::addRow("wave hand") << FoxMood::Wave << 0.4 << P::handRRot << 16.0;
        QTest::addRow("talking arm") << FoxMood::Talking << 0.5 << P::armRRot << 72.0;
        QTest::addRow("talking mouth at 0") << FoxMood::Talking << 0.0 << P::mouthOpenScaleY << 0.15;
    }
    void moodGolden()
    {
        QFETCH(FoxMood, mood);
        QFETCH(double, t);
        QFETCH(FoxParam, param);
        QFETCH(double, expected);
        const double got = moodPose(mood, t)[param];
        // Wider than the default tolerance because some expected values are written with seven
        // decimals.
        QVERIFY2(near(got, expected, 1e-5), qPrintable(QString::number(got, 'g', 10)));
    }

    void sadNeverBlinks()
    {
        // 0.1 and 4.3 are blink peaks of the resting pose and 8.45 falls inside its third blink,
        // so a base blink leaking through would show here.
        for (double t : {0.0, 0.1, 4.3, 8.45, 100.0}) {
            const FoxPose pose = moodPose(FoxMood::Sad, t);
            QCOMPARE(pose[P::lidScale], 0.3);
            // The negative scale turns the closed mouth upside down.
            QCOMPARE(pose[P::mouthClosedScaleY], -1.0);
        }
    }

    void talkingWaveSearchingKeepTheBaseBlink()
    {
        for (FoxMood mood : {FoxMood::Talking, FoxMood::Wave, FoxMood::Searching, FoxMood::Idle})
            QVERIFY(near(moodPose(mood, 0.1)[P::lidScale], 1.03));
    }

    void idleIsTheBasePose()
    {
        const FoxPose idle = moodPose(FoxMood::Idle, 2.2);
        const FoxPose base = basePose(2.2);
        // The cast relies on the parameters being numbered from 0 without gaps.
        for (int i = 0; i < foxParamCount; ++i)
            QCOMPARE(idle[FoxParam(i)], base[FoxParam(i)]);
    }

    void firstEvaluationShowsTheMoodAtOnce()
    {
        FoxDriver driver(10.0);
        const FoxPose pose = driver.setDriverMood(FoxMood::Happy, 10.0);
        QCOMPARE(pose[P::mouthOpenOpacity], 1.0);
        // An empty from pose means there is nothing to blend from. Blending anyway would fade the
        // fox in from zeros, as absent parameters read as 0.
        QVERIFY(driver.from().isEmpty());
        QCOMPARE(driver.mood(), FoxMood::Happy);
    }

    void moodChangeBlendsFromThePoseOnScreen()
    {
        FoxDriver driver(0);
        driver.setDriverMood(FoxMood::Idle, 0.5);
        driver.setDriverMood(FoxMood::Happy, 1.0);
        QCOMPARE(driver.start(), 1.0);
        // 0.1 s into the blend, idle (0) -> happy (1): smoothstep(1/3) of the way.
        const FoxPose onScreen = driver.setDriverMood(FoxMood::Happy, 1.1);
        QVERIFY(near(onScreen[P::mouthOpenOpacity], 7.0 / 27.0));

        // A second change 0.1 s after the first starts from that half-finished blend.
        const FoxPose atChange = driver.setDriverMood(FoxMood::Sad, 1.1);
        // The same instant is asked for twice, first as happy and then as sad, so any difference
        // between the two poses could only come from the change itself.
        QCOMPARE(driver.start(), 1.1);
        QVERIFY(near(driver.from()[P::mouthOpenOpacity], 7.0 / 27.0));
        QVERIFY(near(atChange[P::mouthOpenOpacity], 7.0 / 27.0)); // no jump
        QVERIFY(near(atChange[P::lidScale], onScreen[P::lidScale]));

        // 0.15 s of 0.3 s is halfway, where smoothstep is also 0.5. The target is 0, so half of
        // the stored 7/27 is left.
        const FoxPose halfway = driver.setDriverMood(FoxMood::Sad, 1.25);
        QVERIFY(near(halfway[P::mouthOpenOpacity], 0.5 * 7.0 / 27.0));
        // After 0.3 s the blend is over: exactly the sad pose.
        const FoxPose done = driver.setDriverMood(FoxMood::Sad, 1.4);
        QCOMPARE(done[P::mouthOpenOpacity], 0.0);
        QCOMPARE(done[P::lidScale], 0.3);
    }

    void sameMoodAgainKeepsTheClock()
    {
        FoxDriver driver(0);
        driver.setDriverMood(FoxMood::Wave, 0.0);
        const FoxPose later = driver.setDriverMood(FoxMood::Wave, 1.0);
        // The mood is set again on each evaluation, so only a real change may move the start;
        // otherwise the animation would stay stuck at its beginning.
        QCOMPARE(driver.start(), 0.0);
        QVERIFY(driver.from().isEmpty());
        QCOMPARE(later[P::armRRot], moodPose(FoxMood::Wave, 1.0)[P::armRRot]);
    }

    void instantBeforeStartCountsAsZero()
    {
        FoxDriver driver(5.0);
        const FoxPose pose = driver.setDriverMood(FoxMood::Idle, 3.0);
        QCOMPARE(pose[P::tailRot], -5.0);
        // NaN fails every ordered comparison, so a clamp written the wrong way round would let it
        // through into the pose. It has to end up at time zero like a negative elapsed time.
        QCOMPARE(driver.foxPose(FoxMood::Idle, std::nan(""))[P::tailRot], -5.0);
    }

    void markLook()
    {
        const FoxMarkLook born = foxMarkLook(0);
        QCOMPARE(born.opacity, 0.0);
        QCOMPARE(born.size, 0.6);
        const FoxMarkLook grown = foxMarkLook(0.1);
        QCOMPARE(grown.opacity, 1.0);
        QCOMPARE(grown.size, 1.0);
        // A mark has finished its way and faded out at 65 percent of its life; the remaining 35
        // percent is an unseen pause before the next one.
        const FoxMarkLook arrived = foxMarkLook(0.65);
        QCOMPARE(arrived.progress, 1.0);
        QCOMPARE(arrived.opacity, 0.0);
    }
};

QTEST_GUILESS_MAIN(TstFoxPose)
#include "tst_foxpose.moc"
