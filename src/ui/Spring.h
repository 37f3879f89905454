#pragma once

#include <QEasingCurve>

// A damped spring described the way designers give it: a response (the period of the undamped
// oscillation, seconds) and a damping fraction (1 = critically damped, below 1 overshoots).
// value(t) moves from 0 towards 1; duration() is when it has settled within 0.1 %.
namespace vesk::ui {

struct Spring
{
    double response = 0.5;
    double dampingFraction = 0.85;

    double value(double seconds) const;
    double duration() const;
    // Progress at a fraction of duration(), for animations driven by a 0…1 parameter.
    double atProgress(double progress) const { return value(progress * duration()); }

    // The two springs of the interface.
    static Spring standard() { return {0.5, 0.85}; } // toasts and most transitions
    static Spring bouncy() { return {0.4, 0.7}; }

    // The standard spring as a QEasingCurve for QPropertyAnimation (set the animation's
    // duration to standard().duration()).
    static QEasingCurve standardEasing();
};

} // namespace vesk::ui
