#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QHash>
#include <QTimer>

#include <optional>

// The one animation ticker. Animated widgets subscribe while they are visible, each with the
// frame rate it needs, and repaint from time() on every tick; the clock ticks as fast as its
// fastest subscriber asks (a slow idle loop alone wakes the process half as often as a
// transition), and nothing ticks while nobody is subscribed. A subscriber that knows its
// picture will not change for a while says so (skipUntil); while every subscriber waits, the
// clock wakes the process once, when the first of them needs a frame. Reduce Motion (the desktop's
// setting, VESK_REDUCE_MOTION=1, tests and screenshots) stops the ticking and freezes time at 0
// so every animated view shows a still, deterministic frame.
namespace vesk::ui {

class AnimationClock : public QObject
{
    Q_OBJECT
public:
    static AnimationClock &instance();

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // Seconds since the clock started; 0 while Reduce Motion is on; the pinned value when pinned.
    double time() const;
    // Pins time for screenshots and tests (std::nullopt lets it run again).
    void pin(std::optional<double> seconds);

    // The rate of transitions, springs and anything that moves fast.
    static constexpr int kFullRate = 60;

    // Starts ticks for `subscriber` at `framesPerSecond` (1 … kFullRate); subscribing again
    // changes its rate. A destroyed subscriber leaves by itself.
    void subscribe(QObject *subscriber, int framesPerSecond = kFullRate);
    void unsubscribe(QObject *subscriber);
    int subscribers() const { return int(m_subscribers.size()); }
    // `subscriber` needs no tick before clock time `time` (seconds); it still gets the ticks
    // others ask for. A later subscribe() or a time already past ends the wait.
    void skipUntil(QObject *subscriber, double time);
    // The rate the clock ticks at: its fastest subscriber's, 0 while it does not tick.
    int framesPerSecond() const;
    // Milliseconds until the next tick, -1 while the clock does not tick.
    int msUntilNextTick() const { return m_timer.isActive() ? m_timer.remainingTime() : -1; }
    // Milliseconds between two ticks at `framesPerSecond`.
    static int intervalFor(int framesPerSecond);

Q_SIGNALS:
    void tick(double time);
    void reduceMotionChanged(bool on);

private:
    AnimationClock();
    void updateTimer();

    struct Subscription
    {
        int framesPerSecond;
        std::optional<double> waitsUntil; // no tick needed before this clock time
    };

    QTimer m_timer;
    QElapsedTimer m_elapsed;
    QHash<QObject *, Subscription> m_subscribers;
    bool m_reduceMotion = false;
    std::optional<double> m_pinned;
    int m_rate = kFullRate; // frames a second while the timer runs
};

} // namespace vesk::ui
