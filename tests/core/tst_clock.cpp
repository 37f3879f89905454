/*
 * Checks virtual and real clocks through a small coroutine that sleeps, then logs its name, how
 * the sleep ended and the clock's time in milliseconds. The tests start it without awaiting it: it
 * runs at once up to its sleep, and the log grows as the clock moves or a stop is requested.
 * Virtual time moves only when a test advances it, so those entries can be compared exactly.
 */
#include "core/time/Clock.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>

using namespace vesk;

namespace {
// The clock and log are held by reference and must outlive the sleep; name and token are copied
// into the coroutine.
QCoro::Task<> sleeper(Clock &clock, Millis d, QList<QString> &log, QString name, std::stop_token stop = {})
{
    const bool full = co_await clock.sleep(d, stop);
    log << QStringLiteral("%1:%2@%3").arg(name).arg(full ? "done" : "stopped").arg(clock.now().count());
}
} // namespace

class TstClock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void virtualSleepersWakeInDeadlineOrder()
    {
        VirtualClock clock;
        QList<QString> log;
        // Started out of deadline order, so waking in start order would fail.
        sleeper(clock, 3s, log, "b");
        sleeper(clock, 1s, log, "a");
        sleeper(clock, 30s, log, "c");
        QCOMPARE(clock.sleepers(), 3);
        clock.advance(2s);
        // Logged at 1000, not 2000: a sleeper wakes with the clock at its own deadline, even
        // inside a longer advance.
        QCOMPARE(log, QList<QString>({"a:done@1000"}));
        clock.advance(2s);
        QCOMPARE(log, QList<QString>({"a:done@1000", "b:done@3000"}));
        QVERIFY(clock.advanceToNext());
        QCOMPARE(log.last(), "c:done@30000");
        QCOMPARE(clock.requestedSleeps(), QList<Millis>({3s, 1s, 30s}));
        QVERIFY(!clock.advanceToNext());
    }

    void stopCutsASleepShort()
    {
        VirtualClock clock;
        QList<QString> log;
        std::stop_source source;
        sleeper(clock, 10s, log, "x", source.get_token());
        clock.advance(1s);
        source.request_stop();
        // Waits with the event loop running, as the wake-up may not come within request_stop().
        QTRY_COMPARE_WITH_TIMEOUT(log, QList<QString>({"x:stopped@1000"}), 1000);
        QCOMPARE(clock.sleepers(), 0);
        clock.advance(20s); // nothing left to wake
        QCOMPARE(log.size(), 1);
    }

    // A task busy when the test moves time (a reply on its way) lies down later: a plain advance
    // leaves it asleep from the new time, one that waits for it first wakes it at its deadline.
    void advanceOnceAsleepWaitsForALateSleeper()
    {
        VirtualClock clock;
        QList<QString> log;
        QTimer::singleShot(20ms, [&] { sleeper(clock, 30s, log, "late"); });
        QVERIFY(clock.advanceOnceAsleep(1, 30s));
        QCOMPARE(log, QList<QString>({"late:done@30000"}));

        QTimer::singleShot(20ms, [&] { sleeper(clock, 30s, log, "missed"); });
        clock.advance(30s);
        QVERIFY(clock.waitForSleepers(1));
        QCOMPARE(log.size(), 1); // not woken by the advance that came first
        QVERIFY(clock.advanceToNext());
        // Lay down at 60000, after two moves of 30 s, so its deadline is 60000 + 30000.
        QCOMPARE(log.last(), "missed:done@90000");
    }

    void alreadyStoppedDoesNotSleep()
    {
        VirtualClock clock;
        QList<QString> log;
        std::stop_source source;
        source.request_stop();
        sleeper(clock, 10s, log, "x", source.get_token());
        // Compared with no event loop run in between, so the sleep must end at once.
        QCOMPARE(log, QList<QString>({"x:stopped@0"}));
    }

    void systemClockSleepsAndStops()
    {
        SystemClock &clock = static_cast<SystemClock &>(Clock::instance());
        QList<QString> log;
        const Millis start = clock.now();
        sleeper(clock, 30ms, log, "short");
        QTRY_COMPARE_WITH_TIMEOUT(log.size(), 1, 2000);
        QVERIFY(log.first().startsWith("short:done"));
        QVERIFY(clock.now() - start >= 25ms);

        std::stop_source source;
        // An hour far outlasts the 2 s wait below, so only the stop can end it.
        sleeper(clock, 1h, log, "long", source.get_token());
        source.request_stop();
        QTRY_COMPARE_WITH_TIMEOUT(log.size(), 2, 2000);
        QVERIFY(log.last().startsWith("long:stopped"));
    }

    void scopedClockInstalls()
    {
        VirtualClock clock;
        {
            ScopedClock scope(clock);
            QCOMPARE(&Clock::instance(), static_cast<Clock *>(&clock));
        }
        QVERIFY(&Clock::instance() != static_cast<Clock *>(&clock));
    }
};

QTEST_GUILESS_MAIN(TstClock)
#include "tst_clock.moc"
