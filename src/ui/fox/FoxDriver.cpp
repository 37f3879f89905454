/*
 * Computes the fox's pose from a mood and a time. foxPose() counts seconds from the driver's start
 * mark, takes the base pose, lets the mood's function overwrite parameters in it and, shortly
 * after a mood change, blends in from the pose held at the change. The mood functions keep no
 * state of their own. setDriverMood() captures that earlier pose and moves the start mark, so a
 * change of mood has to go through it; asking foxPose() for another mood directly would jump.
 */
#include "ui/fox/FoxDriver.h"

#include <algorithm>
#include <cmath>

namespace vesk::ui {

namespace {

using P = FoxParam;

double cyc(double t, double period) { return foxCycle(t, period); }

// The key count is deduced from the array, so keys can be added or removed without a length to
// keep in step.
template<size_t N>
double trk(const FoxKey (&keys)[N], double t, double period)
{
    return trackValue(FoxTrack(keys, N), t, period);
}

// The slow blink of thinking and typing: 0.55 s long, every 4.6 s.
double slowBlink(double t)
{
    // Half a sine wave, closed at its middle: at t = 4.875 the remainder is 0.275 and the result
    // peaks at 1.03. For the rest of the period it is 0.
    const double m = std::fmod(t, 4.6);
    return m < 0.55 ? 1.03 * std::sin(M_PI * m / 0.55) : 0.0;
}

void wave(double t, FoxPose &p)
{
    // Each key pairs a fraction of the period with a value, so 0.22 of 2.4 s falls at about 0.53
    // s. The looping tracks of the moods begin and end on the same value; otherwise the part would
    // jump at each restart.
    static constexpr FoxKey arm[] = {{0, 70}, {0.14, -6}, {0.22, -16}, {0.30, 12}, {0.38, -16}, {0.46, 12},
                                     {0.54, -16}, {0.62, 10}, {0.74, 0}, {0.80, 0}, {1, 70}};
    static constexpr FoxKey head[] = {{0, 0}, {0.3, 1}, {0.7, 1}, {1, 0}};
    p.set(P::armRRot, trk(arm, t, 2.4));
    p.set(P::handRRot, 32 * cyc(t, 0.8) - 16);
    const double h = trk(head, t, 2.4);
    p.set(P::headRot, -3 * h);
    p.set(P::headY, -2 * h);
}

void happy(double t, FoxPose &p)
{
    // The hop, squash and shadow tracks must keep one period and matching key times: the body is
    // squashed at 0.12 and 0.85, while it is on the ground, and the shadow is smallest and
    // faintest at 0.45, the top of the hop.
    static constexpr FoxKey hop[] = {{0, 0}, {0.12, 0}, {0.45, -52}, {0.75, 0}, {0.85, 0}, {1, 0}};
    static constexpr FoxKey squash[] = {{0, 1}, {0.12, 0.94}, {0.45, 1.03}, {0.75, 1}, {0.85, 0.95}, {1, 1}};
    static constexpr FoxKey shadowScale[] = {{0, 1}, {0.45, 0.7}, {1, 1}};
    static constexpr FoxKey shadowOpacity[] = {{0, 1}, {0.45, 0.6}, {1, 1}};
    static constexpr FoxKey ears[] = {{0, 0}, {0.15, 1}, {0.7, 1}, {1, 0}};
    static constexpr FoxKey arm[] = {{0, 0}, {0.3, 1}, {0.7, 1}, {1, 0}};
    p.set(P::charY, trk(hop, t, 1.1));
    p.set(P::charScaleY, trk(squash, t, 1.1));
    p.set(P::shadowScale, trk(shadowScale, t, 1.1));
    p.set(P::shadowOpacity, trk(shadowOpacity, t, 1.1));
    const double e = trk(ears, t, 1.1);
    p.set(P::earLRot, -12 * e);
    p.set(P::earRRot, 12 * e);
    p.set(P::earScale, 1 + 0.06 * e);
    p.set(P::armLRot, 55 * trk(arm, t, 1.1));
    p.set(P::armRRot, 22 * cyc(t, 0.7) - 14);
    p.set(P::handRRot, 0);
    p.set(P::browLY, -7);
    p.set(P::browRY, -7);
    p.set(P::lidScale, 0.12);
    p.set(P::tailRot, 24 * cyc(t, 0.6) - 10);
    p.set(P::mouthClosedOpacity, 0);
    p.set(P::mouthOpenOpacity, 1);
    p.set(P::tongueOpacity, 1);
}

void sad(double t, FoxPose &p)
{
    p.set(P::earLRot, -58);
    p.set(P::earRRot, 58);
    p.set(P::pupilY, 9);
    p.set(P::lidScale, 0.3);
    p.set(P::browLRot, -14);
    p.set(P::browRRot, 14);
    p.set(P::browLY, 2);
    p.set(P::browRY, 2);
    // A negative scale turns the closed mouth upside down, so the same shape serves as a frown.
    p.set(P::mouthClosedScaleY, -1);
    p.set(P::mouthClosedY, 4);
    // Head and scarf get the same bob and the same tilt, so that they move as one.
    const double bob = 7 + 3 * cyc(t, 3.5);
    p.set(P::headY, bob);
    p.set(P::scarfY, bob);
    p.set(P::headRot, 2);
    p.set(P::scarfRot, 2);
    p.set(P::tailRot, 16);
    p.set(P::tailTipRot, 0);
    p.set(P::armRRot, 78);
    p.set(P::bodyScaleY, 1 + 0.025 * cyc(t, 5));
}

void talking(double t, FoxPose &p)
{
    static constexpr FoxKey mouth[] = {{0, 0.15}, {0.2, 1}, {0.4, 0.4}, {0.6, 0.85}, {0.8, 0.3}, {1, 0.15}};
    static constexpr FoxKey headY[] = {{0, 0}, {0.25, -3}, {0.75, 1}, {1, 0}};
    static constexpr FoxKey headRot[] = {{0, 0}, {0.25, -1.5}, {0.75, 1.5}, {1, 0}};
    p.set(P::mouthClosedOpacity, 0);
    p.set(P::mouthOpenOpacity, 1);
    p.set(P::tongueOpacity, 1);
    // The mouth's period is half the head's 1.7 s, so two mouth cycles fit each head movement and
    // the two stay in step.
    p.set(P::mouthOpenScaleY, trk(mouth, t, 0.85));
    p.set(P::headY, trk(headY, t, 1.7));
    p.set(P::headRot, trk(headRot, t, 1.7));
    p.set(P::armRRot, 72);
    p.set(P::handRRot, 0);
}

void thinking(double t, FoxPose &p)
{
    // Both pupil tracks share their key times, so the gaze shifts in one move.
    static constexpr FoxKey pupilX[] = {{0, -8}, {0.4, -8}, {0.48, 3}, {0.58, 3}, {0.68, -8}, {1, -8}};
    static constexpr FoxKey pupilY[] = {{0, -9}, {0.4, -9}, {0.48, -8}, {0.58, -8}, {0.68, -9}, {1, -9}};
    static constexpr FoxKey paw[] = {{0, 0}, {0.86, 0}, {0.9, -4}, {0.94, 0}, {1, 0}};
    static constexpr FoxKey dotScale[] = {{0, 0.6}, {0.3, 1.15}, {0.6, 0.85}, {1, 0.6}};
    static constexpr FoxKey dotOpacity[] = {{0, 0.3}, {0.3, 1}, {0.6, 0.5}, {1, 0.3}};
    const double c = -2 * cyc(t, 4);
    p.set(P::headRot, c - 6);
    p.set(P::headX, c);
    p.set(P::headY, c);
    p.set(P::scarfY, 0);
    p.set(P::pupilX, trk(pupilX, t, 7.2));
    p.set(P::pupilY, trk(pupilY, t, 7.2));
    p.set(P::browLY, -12);
    p.set(P::browLRot, -5);
    p.set(P::browRY, 3);
    p.set(P::browRRot, 4);
    p.set(P::mouthClosedOpacity, 0);
    p.set(P::mouthHmmOpacity, 1);
    // The right arm is hidden while a separate paw is shown in its stead; the two opacities have
    // to change together.
    p.set(P::armROpacity, 0);
    p.set(P::pawOpacity, 1);
    p.set(P::pawY, trk(paw, t, 4.5));
    const double k = cyc(t, 4.5);
    p.set(P::bodyScaleY, 1 + 0.025 * k);
    p.set(P::tailRot, 8 + 4 * k);
    p.set(P::tailTipRot, 2 + 3 * k);
    p.set(P::lidScale, slowBlink(t));
    const P scales[] = {P::dotScale1, P::dotScale2, P::dotScale3};
    const P opacities[] = {P::dotOpacity1, P::dotOpacity2, P::dotOpacity3};
    // Added to the time, these make the later dots lag: in a 1.5 s loop, 1.25 ahead equals 0.25
    // behind, and 1.0 ahead equals 0.5 behind. The dots thus pulse in order, a quarter of a second
    // apart, and the time never goes below zero for it.
    const double shifts[] = {0.0, 1.25, 1.0};
    for (int n = 0; n < 3; ++n) {
        p.set(scales[n], trk(dotScale, t + shifts[n], 1.5));
        p.set(opacities[n], trk(dotOpacity, t + shifts[n], 1.5));
    }
}

void searching(double t, FoxPose &p)
{
    static constexpr FoxKey eyes[] = {{0, 1}, {0.8, 1}, {0.86, 1.13}, {0.94, 1.13}, {1, 1}};
    static constexpr FoxKey sniff[] = {{0, 1}, {0.04, 1.15}, {0.08, 1}, {0.12, 1.15}, {0.16, 1},
                                       {0.2, 1.15}, {0.24, 1}, {1, 1}};
    static constexpr FoxKey twitch[] = {{0, 0}, {0.88, 0}, {0.92, 7}, {0.96, -2}, {1, 0}};
    static constexpr FoxKey sparkScale[] = {{0, 0}, {0.22, 1.2}, {0.45, 0.6}, {1, 0}};
    static constexpr FoxKey sparkOpacity[] = {{0, 0}, {0.22, 1}, {0.45, 0}, {1, 0}};
    // One cycle drives the magnifier, head, pupils, ears and body, so they sweep together, each by
    // its own amount.
    const double w = cyc(t, 6);
    p.set(P::armROpacity, 0);
    p.set(P::scarfY, 0);
    p.set(P::magOpacity, 1);
    p.set(P::magRot, 16 * w - 8);
    p.set(P::magY, -5 * cyc(t, 3));
    p.set(P::headRot, 10 * w - 5);
    p.set(P::headX, 6 * w - 3);
    p.set(P::headY, 0);
    p.set(P::pupilX, 16 * w - 8);
    p.set(P::pupilY, 4);
    p.set(P::eyeScale, trk(eyes, t, 4.5));
    p.set(P::browLY, 5);
    p.set(P::browLRot, 6);
    p.set(P::browRY, -6);
    p.set(P::browRRot, -3);
    p.set(P::mouthClosedOpacity, 0);
    p.set(P::mouthHmmOpacity, 1);
    p.set(P::mouthHmmScaleX, 0.8);
    p.set(P::noseScale, trk(sniff, t, 4));
    p.set(P::earLRot, 10 * w - 5);
    // The twitch is added to the sweep, so the ear still follows the head while it flicks.
    p.set(P::earRRot, 10 * w - 5 + trk(twitch, t, 7));
    p.set(P::bodyScaleY, 1);
    p.set(P::bodyRot, 3 * w - 1.5);
    const double v = cyc(t, 5);
    p.set(P::tailRot, 8 + 4 * v);
    p.set(P::tailTipRot, 2 + 3 * v);
    const P scales[] = {P::sparkleScale1, P::sparkleScale2, P::sparkleScale3};
    const P opacities[] = {P::sparkleOpacity1, P::sparkleOpacity2, P::sparkleOpacity3};
    const double delays[] = {0.0, 0.53, 1.07};
    for (int n = 0; n < 3; ++n) {
        // A sparkle stays at zero until its delay has passed, so no negative time reaches the
        // track. The delays are about a third of the 1.6 s loop: at t = 1 the third is still
        // waiting, and at t = 1.47 it is a quarter of the way through.
        const bool started = t >= delays[n];
        const double d = t - delays[n];
        p.set(scales[n], started ? trk(sparkScale, d, 1.6) : 0.0);
        p.set(opacities[n], started ? trk(sparkOpacity, d, 1.6) : 0.0);
    }
}

void typing(double t, FoxPose &p)
{
    static constexpr FoxKey keystrokes[] = {{0, 0}, {0.0706, 7}, {0.1412, 0}, {0.2118, 7}, {0.2824, 0}, {0.353, 7},
                                            {0.4235, 0}, {0.494, 7}, {0.565, 0}, {0.635, 7}, {0.706, 0}, {1, 0}};
    static constexpr FoxKey nod[] = {{0, 0}, {0.0706, 2.5}, {0.1412, 0}, {0.2118, 2.5}, {0.2824, 0},
                                     {0.353, 2.5}, {0.4235, 0}, {0.494, 2.5}, {0.565, 0}, {0.635, 2.5},
                                     {0.706, 0}, {0.765, 7}, {0.85, 0}, {1, 0}};
    static constexpr FoxKey headRot[] = {{0, 4}, {0.76, 4}, {0.82, 0}, {0.92, 0}, {1, 4}};
    static constexpr FoxKey headY[] = {{0, 4}, {0.76, 4}, {0.82, -3}, {0.92, -3}, {1, 4}};
    static constexpr FoxKey pupilY[] = {{0, 6}, {0.76, 6}, {0.82, 0}, {0.92, 0}, {1, 6}};
    static constexpr FoxKey ears[] = {{0, 0}, {0.03, 1}, {0.08, 0}, {0.7, 0}, {0.73, -0.7}, {0.8, 0}, {1, 0}};
    static constexpr FoxKey tail[] = {{0, 6}, {0.18, 15}, {0.36, 6}, {0.54, 15}, {0.72, 6}, {1, 6}};
    static constexpr FoxKey tip[] = {{0, 2}, {0.18, 8}, {0.36, 2}, {0.54, 8}, {0.72, 2}, {1, 2}};
    p.set(P::armLOpacity, 0);
    p.set(P::armROpacity, 0);
    p.set(P::scarfY, 0);
    p.set(P::laptopOpacity, 1);
    p.set(P::pawTypeLY, trk(keystrokes, t, 1.7));
    // The right paw plays the same strokes 0.12 s later; until then it is held at the start of the
    // track, at rest.
    p.set(P::pawTypeRY, trk(keystrokes, std::max(t - 0.12, 0.0), 1.7));
    p.set(P::headRot, trk(headRot, t, 4.5));
    // The nod dips at the same fractions of 1.7 s as the keystrokes, on top of the slower lift of
    // the head. Changing one track's times means changing the other's.
    p.set(P::headY, trk(headY, t, 4.5) + trk(nod, t, 1.7));
    p.set(P::pupilY, trk(pupilY, t, 4.5));
    p.set(P::browLY, 4);
    p.set(P::browLRot, 5);
    p.set(P::browRY, 4);
    p.set(P::browRRot, -5);
    p.set(P::mouthClosedOpacity, 0);
    p.set(P::mouthOpenOpacity, 1);
    p.set(P::mouthOpenScaleX, 0.55);
    p.set(P::mouthOpenScaleY, 0.55);
    const double e = trk(ears, t, 1.7);
    p.set(P::earLRot, -7 * e);
    p.set(P::earRRot, 7 * e);
    p.set(P::bodyScaleY, 1 + 0.025 * cyc(t, 4.5));
    p.set(P::tailRot, trk(tail, t, 1.7));
    p.set(P::tailTipRot, trk(tip, t, 1.7));
    p.set(P::lidScale, slowBlink(t));
    const P lives[] = {P::markLife1, P::markLife2, P::markLife3, P::markLife4};
    for (int n = 0; n < 4; ++n) {
        // Four marks start half a second apart and live 2 s, so they end up evenly spread. At t =
        // 1.2 the second has d = 0.7 and a life of 0.35, while the fourth has d = -0.3 and waits
        // at 0, where foxMarkLook() has it fully transparent.
        const double d = t - 0.5 * n;
        p.set(lives[n], d < 0 ? 0.0 : std::fmod(d, 2.0) / 2.0);
    }
}

} // namespace

// Applied over a pose that is already filled in: parameters a mood does not set keep their base
// motion, and Idle leaves the whole pose as it is.
void applyMoodOverlay(FoxMood mood, double t, FoxPose &pose)
{
    switch (mood) {
    case FoxMood::Idle: return;
    case FoxMood::Wave: return wave(t, pose);
    case FoxMood::Happy: return happy(t, pose);
    case FoxMood::Sad: return sad(t, pose);
    case FoxMood::Talking: return talking(t, pose);
    case FoxMood::Thinking: return thinking(t, pose);
    case FoxMood::Searching: return searching(t, pose);
    case FoxMood::Typing: return typing(t, pose);
    }
}

// Travel is complete and opacity back to 0 at a life of 0.65, so the remaining 0.35 is an unseen
// pause, and the jump back to the start does not show.
FoxMarkLook foxMarkLook(double life)
{
    static constexpr FoxKey progress[] = {{0, 0}, {0.65, 1}, {1, 1}};
    static constexpr FoxKey size[] = {{0, 0.6}, {0.1, 1}, {0.65, 0.9}, {1, 0.9}};
    static constexpr FoxKey opacity[] = {{0, 0}, {0.1, 1}, {0.45, 0.9}, {0.65, 0}, {1, 0}};
    return {trk(progress, life, 1), trk(size, life, 1), trk(opacity, life, 1)};
}

FoxPose FoxDriver::foxPose(FoxMood mood, double instant) const
{
    double t = instant - m_start;
    if (!(t > 0)) // negative or NaN
        t = 0;
    FoxPose pose = basePose(t);
    applyMoodOverlay(mood, t, pose);
    // The weight eases in and out: u = 0.25 gives about 0.16 and u = 0.5 gives 0.5. With no
    // earlier pose captured, the first mood shows at once.
    if (t < blendTime && !m_from.isEmpty()) {
        const double u = t / blendTime;
        return blendPose(u * u * (3 - 2 * u), m_from, pose);
    }
    return pose;
}

FoxPose FoxDriver::setDriverMood(FoxMood mood, double instant)
{
    if (m_mood && *m_mood != mood) {
        // The old pose must be taken before the start mark moves, since foxPose() reads the mark.
        // Taken in the middle of a blend, it is the blended pose, so quick changes stay smooth.
        // Setting the current mood again leaves its clock running.
        m_from = foxPose(*m_mood, instant);
        m_start = instant;
    }
    m_mood = mood;
    return foxPose(mood, instant);
}

} // namespace vesk::ui
