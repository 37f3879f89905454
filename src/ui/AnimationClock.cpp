#include "ui/AnimationClock.h"

#include "ui/PortalSettings.h"

#include <algorithm>
#include <cmath>

namespace vesk::ui {

AnimationClock &AnimationClock::instance()
{
    static AnimationClock *clock = new AnimationClock();
    return *clock;
}

AnimationClock::AnimationClock()
{
    m_elapsed.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalFor(kFullRate));
    connect(&m_timer, &QTimer::timeout, this, [this] {
        Q_EMIT tick(time());
        if (m_timer.isSingleShot())
            updateTimer(); // the wait is over: back to the beat, or on to the next wait
    });
    m_reduceMotion = qEnvironmentVariableIntValue("VESK_REDUCE_MOTION") != 0;
    if (!m_reduceMotion) {
        // The desktop's "animations off" turns motion off too; the answer arrives later.
        connect(&PortalSettings::instance(), &PortalSettings::animationsEnabledChanged, this,
                [this](bool enabled) { setReduceMotion(!enabled); });
        PortalSettings::instance().start();
    }
}

void AnimationClock::setReduceMotion(bool on)
{
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    updateTimer();
    Q_EMIT reduceMotionChanged(on);
    Q_EMIT tick(time());
}

double AnimationClock::time() const
{
    if (m_pinned)
        return *m_pinned;
    if (m_reduceMotion)
        return 0.0;
    return double(m_elapsed.nsecsElapsed()) / 1e9;
}

void AnimationClock::pin(std::optional<double> seconds)
{
    m_pinned = seconds;
    updateTimer();
    Q_EMIT tick(time());
}

void AnimationClock::subscribe(QObject *subscriber, int framesPerSecond)
{
    if (!subscriber)
        return;
    framesPerSecond = std::clamp(framesPerSecond, 1, kFullRate);
    const auto found = m_subscribers.find(subscriber);
    if (found != m_subscribers.end()) {
        if (found->framesPerSecond == framesPerSecond && !found->waitsUntil)
            return;
        *found = Subscription{framesPerSecond, std::nullopt};
    } else {
        m_subscribers.insert(subscriber, Subscription{framesPerSecond, std::nullopt});
        connect(subscriber, &QObject::destroyed, this, [this, subscriber] { unsubscribe(subscriber); });
    }
    updateTimer();
}

void AnimationClock::unsubscribe(QObject *subscriber)
{
    if (m_subscribers.remove(subscriber)) {
        disconnect(subscriber, &QObject::destroyed, this, nullptr);
        updateTimer();
    }
}

void AnimationClock::skipUntil(QObject *subscriber, double time)
{
    const auto found = m_subscribers.find(subscriber);
    if (found == m_subscribers.end())
        return;
    found->waitsUntil = time;
    updateTimer();
}

int AnimationClock::framesPerSecond() const
{
    return m_timer.isActive() ? m_rate : 0;
}

int AnimationClock::intervalFor(int framesPerSecond)
{
    return 1000 / std::clamp(framesPerSecond, 1, kFullRate);
}

void AnimationClock::updateTimer()
{
    const bool run = !m_subscribers.isEmpty() && !m_reduceMotion && !m_pinned;
    if (!run) {
        m_timer.stop();
        return;
    }
    // The beat of those that want every frame; the earliest end of a wait of the others. A wait
    // that ends within a beat counts as wanting the beat.
    const double now = time();
    int fastest = 0;
    int fastestWaiting = 0;
    std::optional<double> earliest;
    for (auto it = m_subscribers.begin(); it != m_subscribers.end(); ++it) {
        Subscription &s = *it;
        if (s.waitsUntil && *s.waitsUntil - now < intervalFor(s.framesPerSecond) / 1000.0)
            s.waitsUntil.reset();
        if (s.waitsUntil) {
            earliest = earliest ? std::min(*earliest, *s.waitsUntil) : *s.waitsUntil;
            fastestWaiting = std::max(fastestWaiting, s.framesPerSecond);
        } else {
            fastest = std::max(fastest, s.framesPerSecond);
        }
    }
    if (fastest == 0) {
        // Everyone waits: one tick, when the first wait ends.
        m_rate = fastestWaiting;
        m_timer.setSingleShot(true);
        m_timer.start(int(std::ceil((*earliest - now) * 1000.0)));
        return;
    }
    // Restarting would shift the beat: only a changed rate (or a stopped timer) starts it anew.
    if (m_timer.isActive() && !m_timer.isSingleShot() && fastest == m_rate)
        return;
    m_rate = fastest;
    m_timer.setSingleShot(false);
    m_timer.start(intervalFor(fastest));
}

} // namespace vesk::ui
