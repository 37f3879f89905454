#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <optional>

// The one animation ticker. Animated widgets subscribe while they are visible and repaint from
// time() on every tick; nothing ticks while nobody is subscribed. Reduce Motion (the desktop's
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

    void subscribe(QObject *subscriber);
    void unsubscribe(QObject *subscriber);
    int subscribers() const { return int(m_subscribers.size()); }

Q_SIGNALS:
    void tick(double time);
    void reduceMotionChanged(bool on);

private:
    AnimationClock();
    void updateTimer();

    QTimer m_timer;
    QElapsedTimer m_elapsed;
    QSet<QObject *> m_subscribers;
    bool m_reduceMotion = false;
    std::optional<double> m_pinned;
};

} // namespace vesk::ui
