/*
 * Computes the position of a damped spring in closed form, so a position can be asked for at any
 * time without stepping through earlier ones. duration() estimates the settling time from the
 * decay of the same formula, and the easing curve maps 0…1 onto that duration.
 */
#include "ui/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vesk::ui {

double Spring::value(double t) const
{
    if (t <= 0)
        return 0.0;
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    const double zeta = std::max(dampingFraction, 0.0);
    if (zeta < 1.0) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double envelope = std::exp(-zeta * omega * t);
        return 1 - envelope * (std::cos(wd * t) + (zeta * omega / wd) * std::sin(wd * t));
    }
    // Critically (or over-) damped: no overshoot.
    return 1 - std::exp(-omega * t) * (1 + omega * t);
}

double Spring::duration() const
{
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    // The lower bound keeps the division finite for an undamped spring. The standard spring gives
    // 6.908 / (0.85 × 12.566), about 0.65 s.
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    // The envelope e^(-ζωt) falls below 0.001 here (a little longer for the critical case).
    const double t = -std::log(0.001) / (zeta * omega);
    return zeta >= 1.0 ? t * 1.5 : t;
}

namespace {
double standardCurve(qreal progress)
{
    // At its duration the spring is only close to 1; returning exactly 1 makes an animation land
    // on its end value.
    if (progress >= 1.0)
        return 1.0;
    return Spring::standard().atProgress(progress);
}
} // namespace

QEasingCurve Spring::standardEasing()
{
    QEasingCurve curve;
    curve.setCustomType(&standardCurve);
    return curve;
}

} // namespace vesk::ui
