/*
 * Sleeps on the program's clock in a coroutine that runs on after after() drops its task, then
 * calls back.
 */
#include "games/Delay.h"

#include <QPointer>

namespace vesk::games {

namespace {
QCoro::Task<> sleepThen(QPointer<QObject> context, Millis delay, std::function<void()> then)
{
    const bool waited = co_await Clock::instance().sleep(delay);
    // The QPointer turns null if the context dies during the sleep.
    if (waited && context)
        then();
}
} // namespace

void after(QObject *context, Millis delay, std::function<void()> then)
{
    sleepThen(QPointer<QObject>(context), delay, std::move(then));
}

} // namespace vesk::games
