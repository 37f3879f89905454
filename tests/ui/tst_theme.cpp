#include "ui/AnimationClock.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace vesk::ui;

class TstTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tokensFollowTheAppearance_data()
    {
        QTest::addColumn<ColorToken>("token");
        QTest::addColumn<QString>("dark");
        QTest::addColumn<QString>("light");
        QTest::addRow("accent") << ColorToken::Accent << "#4a80f0" << "#2b6fe6";
        QTest::addRow("background") << ColorToken::Background << "#17171a" << "#ffffff";
        QTest::addRow("danger") << ColorToken::Danger << "#ff5a50" << "#ff3b30";
    }
    void tokensFollowTheAppearance()
    {
        QFETCH(ColorToken, token);
        QFETCH(QString, dark);
        QFETCH(QString, light);
        QSignalSpy changed(&Theme::instance(), &Theme::appearanceChanged);
        Theme::instance().setAppearance(Appearance::Dark);
        QCOMPARE(Theme::color(token).name(), dark);
        Theme::instance().setAppearance(Appearance::Light);
        QCOMPARE(Theme::color(token).name(), light);
        Theme::instance().setAppearance(Appearance::Light); // no change, no signal
        QVERIFY(changed.size() <= 2);
    }

    void reduceMotionFreezesTime()
    {
        AnimationClock &clock = AnimationClock::instance();
        QVERIFY(clock.reduceMotion()); // tests run with VESK_REDUCE_MOTION=1
        QCOMPARE(clock.time(), 0.0);
        QObject subscriber;
        clock.subscribe(&subscriber);
        QSignalSpy ticks(&clock, &AnimationClock::tick);
        QTest::qWait(60);
        QCOMPARE(ticks.size(), 0); // nothing ticks while motion is reduced
        clock.setReduceMotion(false);
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() > 1, 2000);
        clock.pin(1.5);
        QCOMPARE(clock.time(), 1.5);
        clock.pin(std::nullopt);
        clock.setReduceMotion(true);
        clock.unsubscribe(&subscriber);
        QCOMPARE(clock.subscribers(), 0);
    }
};

QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
