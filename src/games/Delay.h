#pragma once

#include "core/time/Clock.h"

#include <QObject>

#include <functional>

namespace vesk::games {

// Runs `then` after `delay` on the program's clock, unless `context` has gone by then.
void after(QObject *context, Millis delay, std::function<void()> then);

} // namespace vesk::games
