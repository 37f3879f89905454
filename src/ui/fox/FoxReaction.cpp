/*
 * Shows a mood at once and settles into another after a delay, chirping for both. Each react()
 * cancels the pending settle through its stop source and starts a coroutine with a new one, so
 * only the latest reaction settles.
 */
#include "ui/fox/FoxReaction.h"

#include "core/time/Clock.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>

namespace vesk::ui {

namespace {

// Sleeps, then settles unless cancelled meanwhile (a cut-short sleep is checked the same way).
QCoro::Task<> settleLater(QPointer<FoxReaction> reaction, std::shared_ptr<std::stop_source> stop, Millis delay,
                          std::function<void()> settle)
{
    co_await Clock::instance().sleep(delay, stop->get_token());
    // The callback holds a bare pointer to the reaction, so it may run only while that still
    // exists.
    if (stop->stop_requested() || !reaction)
        co_return;
    settle();
}

} // namespace

FoxReaction::FoxReaction(Chirp chirp, QObject *parent) : QObject(parent), m_chirp(std::move(chirp)) {}

FoxReaction::~FoxReaction()
{
    if (m_settle)
        m_settle->request_stop();
}

void FoxReaction::setMood(FoxMood mood)
{
    if (mood == m_mood)
        return;
    m_mood = mood;
    Q_EMIT moodChanged(mood);
}

void FoxReaction::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    Q_EMIT hiddenChanged(hidden);
}

void FoxReaction::chirp(FoxMood mood)
{
    if (m_chirp)
        m_chirp(mood);
}

void FoxReaction::react(FoxMood mood, FoxMood settle, double delaySeconds)
{
    if (m_settle)
        m_settle->request_stop();
    setMood(mood);
    chirp(mood);

    auto stop = std::make_shared<std::stop_source>();
    m_settle = stop;
    // A negative delay becomes 0; 1.5 s becomes 1500 ms.
    const auto delay = Millis(qMax<qint64>(0, qRound64(delaySeconds * 1000.0)));
    QPointer<FoxReaction> self(this);
    std::function<void()> apply = [this, settle] { settleTo(settle); };
    settleLater(std::move(self), std::move(stop), delay, std::move(apply));
}

void FoxReaction::settleTo(FoxMood mood)
{
    // Cleared before the signal: a slot may call react(), whose new stop source must stay in
    // place.
    m_settle.reset();
    setMood(mood);
    chirp(mood);
}

} // namespace vesk::ui
