#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <coroutine>
#include <map>
#include <optional>
#include <stop_token>

// The program's one time layer: a monotonic "now", the wall-clock date and cancellable sleeps.
// Every delay, debounce, poll and back-off sleeps through Clock::instance(), so a test can
// install a VirtualClock and let a 30 s back-off pass in no real time.
namespace vesk {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

class Clock
{
public:
    virtual ~Clock() = default;

    // Monotonic time since an arbitrary start.
    virtual Millis now() const = 0;
    // The current date and time, UTC.
    virtual QDateTime wallNow() const = 0;
    // Resumes after `duration`, or early when `stop` is requested. True when the whole time
    // passed, false when it was cut short.
    virtual QCoro::Task<bool> sleep(Millis duration, std::stop_token stop = {}) = 0;

    // The system clock unless a test installed another.
    static Clock &instance();
    static void setInstance(Clock *clock); // nullptr restores the system clock
};

namespace detail {
// A one-time signal that a timer or a stop request completes exactly once. The coroutine
// waits on `co_await wakeup.wait()`; the state itself never moves.
struct Wakeup
{
    std::coroutine_handle<> handle;
    std::optional<bool> result;

    struct Awaiter
    {
        Wakeup *state;
        bool await_ready() const noexcept { return state->result.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { state->handle = h; }
        bool await_resume() const noexcept { return state->result.value_or(false); }
    };
    Awaiter wait() { return Awaiter{this}; }

    // Resumes the sleeper on a later turn of the event loop (never inside the caller's stack).
    void fireQueued(bool value);
    // Resumes the sleeper right here.
    void fireNow(bool value);
};
} // namespace detail

class SystemClock final : public Clock
{
public:
    SystemClock();
    Millis now() const override;
    QDateTime wallNow() const override;
    QCoro::Task<bool> sleep(Millis duration, std::stop_token stop = {}) override;

private:
    qint64 m_startNs;
};

// Time that moves only when a test says so. Sleepers wake in deadline order, each at its own
// deadline, while advance() runs.
class VirtualClock final : public Clock
{
public:
    explicit VirtualClock(QDateTime wallStart = QDateTime::fromSecsSinceEpoch(1'767'225'600, QTimeZone::utc()));
    ~VirtualClock() override;

    Millis now() const override { return m_now; }
    QDateTime wallNow() const override { return m_wallStart.addMSecs(m_now.count()); }
    QCoro::Task<bool> sleep(Millis duration, std::stop_token stop = {}) override;

    // Moves time on by `by` at once, waking the sleepers due meanwhile, each at its deadline.
    // A task that is busy when it is called (woken by an earlier advance and waiting on a reply,
    // say) sleeps again from the new time, so the wake it waits for is not reached: a test that
    // expects such a sleeper to wake uses advanceOnceAsleep(). The caller's place is what a
    // late sleeper's warning names (the builtins, as std::source_location is not in every
    // compiler the project builds with).
    void advance(Millis by, const char *file = __builtin_FILE(), int line = __builtin_LINE());
    // Runs the event loop until `count` sleepers wait (up to a minute of real time), then
    // advances by `by`. False, with the time unmoved, when they never did.
    [[nodiscard]] bool advanceOnceAsleep(int count, Millis by);
    // Runs the event loop until `count` sleepers wait, up to a minute of real time; false when
    // they never did.
    [[nodiscard]] bool waitForSleepers(int count);
    // Advances straight to the next sleeper's deadline and wakes it; false when none sleeps.
    bool advanceToNext();
    int sleepers() const { return int(m_sleepers.size()); }
    // The durations that sleepers asked for, oldest first (what a back-off test checks).
    const QList<Millis> &requestedSleeps() const { return m_requested; }
    void clearRequestedSleeps() { m_requested.clear(); }

private:
    void reportLateSleepers(Millis by, int settleMs, const char *file, int line);

    Millis m_now{0};
    QDateTime m_wallStart;
    std::multimap<Millis, detail::Wakeup *> m_sleepers;
    QList<Millis> m_requested;
};

// Installs a clock for the life of a scope (tests).
class ScopedClock
{
public:
    explicit ScopedClock(Clock &clock) { Clock::setInstance(&clock); }
    ~ScopedClock() { Clock::setInstance(nullptr); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
};

} // namespace vesk
