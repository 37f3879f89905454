#include "ui/AnimationClock.h"

#include "ui/PortalSettings.h"

#include <algorithm>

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
    connect(&m_timer, &QTimer::timeout, this, [this] { Q_EMIT tick(time()); });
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
        if (*found == framesPerSecond)
            return;
        *found = framesPerSecond;
    } else {
        m_subscribers.insert(subscriber, framesPerSecond);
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
    const int fastest = *std::max_element(m_subscribers.cbegin(), m_subscribers.cend());
    // Restarting would shift the beat: only a changed rate (or a stopped timer) starts it anew.
    if (m_timer.isActive() && fastest == m_rate)
        return;
    m_rate = fastest;
    m_timer.start(intervalFor(fastest));
}

} // namespace vesk::ui
