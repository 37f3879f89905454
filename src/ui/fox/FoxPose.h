#pragma once

#include <array>
#include <bitset>
#include <span>

// The fox's rig: named numeric parameters, a pose (one value per parameter it holds), the
// smoothstepped keyframe tracks most motions use, the base pose every mood starts from and
// the blend that smooths a change of mood. Everything here is a pure function of time.
namespace vesk::ui {

// Rotations in degrees (positive turns clockwise on screen), offsets in units of the
// 512 x 512 artboard (y down), scales as factors, opacities and mark lives 0..1.
enum class FoxParam {
    charY, charScaleY, shadowScale, shadowOpacity, bodyScaleY, headY, headRot, scarfY,
    scarfRot, tailRot, tailTipRot, armLRot, armRRot, handRRot, earLRot, earRRot, earScale,
    browLY, browRY, browLRot, browRRot, lidScale, pupilX, pupilY, headX, armROpacity,
    pawOpacity, pawY, mouthHmmOpacity, armLOpacity, tongueOpacity, mouthOpenScaleX,
    laptopOpacity, pawTypeLY, pawTypeRY, markLife1, markLife2, markLife3, markLife4,
    eyeScale, mouthHmmScaleX, noseScale, bodyRot, magOpacity, magRot, magY,
    sparkleScale1, sparkleScale2, sparkleScale3, sparkleOpacity1, sparkleOpacity2,
    sparkleOpacity3, dotScale1, dotScale2, dotScale3, dotOpacity1, dotOpacity2, dotOpacity3,
    mouthClosedOpacity, mouthClosedScaleY, mouthClosedY, mouthOpenOpacity, mouthOpenScaleY,
};

inline constexpr int foxParamCount = int(FoxParam::mouthOpenScaleY) + 1;

// A parameter the pose does not hold reads as 0.
class FoxPose
{
public:
    double value(FoxParam p) const { return m_held[size_t(p)] ? m_values[size_t(p)] : 0.0; }
    double operator[](FoxParam p) const { return value(p); }
    void set(FoxParam p, double v)
    {
        m_values[size_t(p)] = v;
        m_held.set(size_t(p));
    }
    bool holds(FoxParam p) const { return m_held[size_t(p)]; }
    bool isEmpty() const { return m_held.none(); }
    int count() const { return int(m_held.count()); }

private:
    std::array<double, foxParamCount> m_values{};
    std::bitset<foxParamCount> m_held;
};

struct FoxKey
{
    double time; // 0..1 within the cycle
    double value;
};
using FoxTrack = std::span<const FoxKey>;

// The track's value at `t` seconds when it repeats every `period` seconds; every segment is
// eased in and out (smoothstep).
double trackValue(FoxTrack keys, double t, double period);

// (1 - cos(2 pi t / period)) / 2: 0 at t = 0, 1 at half the period.
double foxCycle(double t, double period);

// Breathing, tail sway, the right ear's twitch and the blink, at t seconds into a mood.
FoxPose basePose(double t);

// Every parameter from + u * (to - from); the result holds all parameters.
FoxPose blendPose(double u, const FoxPose &from, const FoxPose &to);

} // namespace vesk::ui
