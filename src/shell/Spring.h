#pragma once

#include <cmath>
#include <numbers>

namespace vesk::shell {

// A damped spring's step response: 0 at t = 0, settling on 1. `response` is the period of the
// undamped spring in seconds, `damping` the damping fraction (below 1: a small overshoot).
struct Spring
{
    double response = 0.5;
    double damping = 0.85;

    double value(double t) const
    {
        if (t <= 0)
            return 0;
        const double omega = 2 * std::numbers::pi / response;
        if (damping >= 1)
            return 1 - std::exp(-omega * t) * (1 + omega * t);
        const double decay = damping * omega;
        const double omegaD = omega * std::sqrt(1 - damping * damping);
        return 1 - std::exp(-decay * t) * (std::cos(omegaD * t) + decay / omegaD * std::sin(omegaD * t));
    }
    // Time after which the motion is too small to see.
    double settleTime() const { return 2.2 * response; }
};

} // namespace vesk::shell
