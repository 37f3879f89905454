#include "core/time/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <set>

namespace vesk {
namespace {
Clock *g_installed = nullptr;

// Sleeps on the system clock that have not ended, on the application's thread.
QList<detail::Wakeup *> g_systemSleeps;
bool g_endRoutineAdded = false;

// Once the application object goes, no later turn of its event loop comes. The resumptions
// already queued on it run then, and the sleeps on the system clock are cut short, so that the
// tasks waiting on them run to their end instead of staying suspended for good.
void endPendingWaits()
{
    g_endRoutineAdded = false;
    // A task that waits again while it ends is ended in the next round.
    for (int round = 0; round < 16; ++round) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
        if (g_systemSleeps.isEmpty())
            break;
        const auto sleeps = std::exchange(g_systemSleeps, {});
        for (detail::Wakeup *w : sleeps)
            w->fireNow(false);
    }
}

void endPendingWaitsWithTheApplication()
{
    if (QCoreApplication::instance() && !std::exchange(g_endRoutineAdded, true))
        qAddPostRoutine(endPendingWaits);
}
} // namespace

Clock &Clock::instance()
{
    static SystemClock system;
    return g_installed ? *g_installed : system;
}

void Clock::setInstance(Clock *clock)
{
    g_installed = clock;
}

void detail::Wakeup::fireQueued(bool value)
{
    if (result)
        return;
    result = value;
    if (handle) {
        endPendingWaitsWithTheApplication();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h = handle] { h.resume(); }, Qt::QueuedConnection);
    }
}

void detail::Wakeup::fireNow(bool value)
{
    if (result)
        return;
    result = value;
    if (handle)
        handle.resume();
}

SystemClock::SystemClock()
{
    QElapsedTimer t;
    t.start();
    m_startNs = t.nsecsElapsed() + t.msecsSinceReference() * 1'000'000;
}

Millis SystemClock::now() const
{
    QElapsedTimer t;
    t.start();
    const qint64 ns = t.nsecsElapsed() + t.msecsSinceReference() * 1'000'000;
    return std::chrono::duration_cast<Millis>(std::chrono::nanoseconds(ns - m_startNs));
}

QDateTime SystemClock::wallNow() const
{
    return QDateTime::currentDateTimeUtc();
}

QCoro::Task<bool> SystemClock::sleep(Millis duration, std::stop_token stop)
{
    if (stop.stop_requested())
        co_return false;
    detail::Wakeup wakeup;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(duration < 2s ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&wakeup] { wakeup.fireQueued(true); });
    timer.start(std::max<Millis>(duration, 0ms));
    std::stop_callback onStop(stop, [&wakeup, &timer] {
        // A stop may be requested from anywhere; hop to the timer's thread before touching it.
        QMetaObject::invokeMethod(&timer, [&wakeup, &timer] {
            timer.stop();
            wakeup.fireQueued(false);
        }, Qt::QueuedConnection);
    });
    // Listed while it waits (and taken off the list however the wait ends, even with the task).
    struct Listed
    {
        detail::Wakeup *wakeup = nullptr;
        ~Listed()
        {
            if (wakeup)
                g_systemSleeps.removeOne(wakeup);
        }
    } listed;
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        listed.wakeup = &wakeup;
        g_systemSleeps.append(&wakeup);
        endPendingWaitsWithTheApplication();
    }
    const bool completed = co_await wakeup.wait();
    co_return completed;
}

VirtualClock::VirtualClock(QDateTime wallStart)
    : m_wallStart(std::move(wallStart))
{
}

VirtualClock::~VirtualClock()
{
    // Sleepers left behind are cut short, so that the tasks waiting on them run to their end
    // rather than staying suspended for good. What sleeps again meanwhile sleeps on the system
    // clock.
    if (g_installed == this)
        g_installed = nullptr;
    while (!m_sleepers.empty()) {
        auto it = m_sleepers.begin();
        detail::Wakeup *w = it->second;
        m_sleepers.erase(it);
        w->fireNow(false);
    }
}

QCoro::Task<bool> VirtualClock::sleep(Millis duration, std::stop_token stop)
{
    m_requested.append(duration);
    if (stop.stop_requested())
        co_return false;
    detail::Wakeup wakeup;
    auto it = m_sleepers.emplace(m_now + std::max<Millis>(duration, 0ms), &wakeup);
    // Off the list once woken, stopped, or ended with its task while it waited.
    struct Queued
    {
        VirtualClock *clock;
        decltype(m_sleepers)::iterator it;
        bool queued = true;
        void take()
        {
            if (std::exchange(queued, false))
                clock->m_sleepers.erase(it);
        }
        ~Queued() { take(); }
    } entry{this, it};
    std::stop_callback onStop(stop, [&wakeup, &entry] {
        if (!entry.queued)
            return;
        entry.take();
        wakeup.fireQueued(false);
    });
    const bool completed = co_await wakeup.wait();
    entry.queued = false;
    co_return completed;
}

bool VirtualClock::advanceToNext()
{
    if (m_sleepers.empty())
        return false;
    auto it = m_sleepers.begin();
    m_now = std::max(m_now, it->first);
    detail::Wakeup *w = it->second;
    m_sleepers.erase(it);
    w->fireNow(true);
    return true;
}

bool VirtualClock::waitForSleepers(int count)
{
    // Work on its way to a sleep (a reply another thread reads, a queued call) arrives as events;
    // a short timer wakes the loop when none comes.
    QDeadlineTimer deadline(std::chrono::minutes(1));
    while (sleepers() < count) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(5ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool VirtualClock::advanceOnceAsleep(int count, Millis by)
{
    if (!waitForSleepers(count))
        return false;
    advance(by);
    return true;
}

// VESK_CHECK_CLOCK_ADVANCES=MS: before each advance, lets the program run for MS real
// milliseconds and names the advance whose time a sleeper that lay down meanwhile would have
// woken in: a test that moved time before the task it waits for was asleep (scripts/
// stress-tests.sh --check-advances).
void VirtualClock::reportLateSleepers(Millis by, int settleMs, const char *file, int line)
{
    std::set<detail::Wakeup *> asleep;
    for (const auto &[due, wakeup] : m_sleepers)
        asleep.insert(wakeup);
    QEventLoop loop;
    QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    loop.exec();
    int late = 0;
    for (const auto &[due, wakeup] : m_sleepers)
        late += !asleep.contains(wakeup) && due <= m_now + by;
    if (late > 0)
        qWarning("VirtualClock: the advance of %lld ms at %s:%d came before %d sleeper(s) due within it were asleep",
                 qlonglong(by.count()), file, line, late);
}

void VirtualClock::advance(Millis by, const char *file, int line)
{
    static const int checkMs = qEnvironmentVariableIntValue("VESK_CHECK_CLOCK_ADVANCES");
    if (checkMs > 0)
        reportLateSleepers(by, checkMs, file, line);
    const Millis target = m_now + by;
    while (!m_sleepers.empty() && m_sleepers.begin()->first <= target) {
        auto it = m_sleepers.begin();
        m_now = it->first;
        detail::Wakeup *w = it->second;
        m_sleepers.erase(it);
        w->fireNow(true);
        // Let work the sleeper queued (replies, queued calls) run at this instant.
        QCoreApplication::processEvents();
    }
    m_now = target;
}

} // namespace vesk
