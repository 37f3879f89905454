/*
 * Computes the fox's pose from time alone, keeping no state between calls. Keyframe tracks and a
 * raised cosine supply the repeating motions, which basePose samples at different periods so that
 * they drift against each other. blendPose then mixes two poses parameter by parameter.
 */
#include "ui/fox/FoxPose.h"

#include <cmath>
#include <numbers>

namespace vesk::ui {

namespace {
constexpr double pi = std::numbers::pi;
constexpr FoxKey earTwitch[] = {{0, 0}, {0.9, 0}, {0.93, 7}, {0.96, -2}, {1, 0}};
} // namespace

double trackValue(FoxTrack keys, double t, double period)
{
    const double s = std::fmod(t, period) / period;
    if (keys.empty())
        return 0.0;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].time >= s) {
            // The floor keeps two keys at the same time from dividing by zero.
            const double span = std::max(keys[i].time - keys[i - 1].time, 0.0001);
            const double u = (s - keys[i - 1].time) / span;
            return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * u * u * (3 - 2 * u);
        }
    }
    return keys.back().value;
}

double foxCycle(double t, double period)
{
    return (1 - std::cos(2 * pi * t / period)) / 2;
}

FoxPose basePose(double t)
{
    using P = FoxParam;
    FoxPose pose;
    // A parameter not held reads as 0, which would flatten or hide these parts.
    for (P p : {P::charScaleY, P::shadowScale, P::shadowOpacity, P::earScale, P::mouthClosedOpacity,
                P::mouthClosedScaleY, P::mouthOpenScaleY, P::armROpacity, P::armLOpacity,
                P::mouthOpenScaleX, P::eyeScale, P::mouthHmmScaleX, P::noseScale})
        pose.set(p, 1.0);

    const double b = foxCycle(t, 3.0);
    pose.set(P::bodyScaleY, 1 + 0.025 * b);
    pose.set(P::headY, -3 * b);
    pose.set(P::scarfY, -3 * b);
    pose.set(P::armLRot, -3 * b);

    const double w = foxCycle(t, 2.6);
    pose.set(P::tailRot, 11 * w - 5);
    pose.set(P::armRRot, 8 * w - 3);
    // The tip trails the tail by 0.25 s.
    pose.set(P::tailTipRot, 9 * foxCycle(t - 0.25, 2.6) - 4);

    pose.set(P::earRRot, trackValue(earTwitch, t, 6));

    const double m = std::fmod(t, 4.2);
    // The blink fills the first 0.2 s of each 4.2 s, peaking at 1.03 after 0.1 s.
    pose.set(P::lidScale, m < 0.2 ? 1.03 * std::sin(pi * m / 0.2) : 0.0);
    return pose;
}

FoxPose blendPose(double u, const FoxPose &from, const FoxPose &to)
{
    FoxPose out;
    for (int i = 0; i < foxParamCount; ++i) {
        const auto p = FoxParam(i);
        // A parameter held by one pose only fades to or from 0.
        const double a = from.value(p);
        out.set(p, a + u * (to.value(p) - a));
    }
    return out;
}

} // namespace vesk::ui
