#pragma once

#include "core/fox/FoxMood.h"
#include "ui/fox/FoxPose.h"

#include <optional>

// Mood overlays and the per-view driver that turns a mood and an instant into a pose.
namespace vesk::ui {

// Replaces the parameters a mood animates with its own functions of t; idle changes nothing.
void applyMoodOverlay(FoxMood mood, double t, FoxPose &pose);

// How a typed mark's life (0..1) becomes its flight progress, size and opacity.
struct FoxMarkLook
{
    double progress;
    double size;
    double opacity;
};
FoxMarkLook foxMarkLook(double life);

// One per fox view. Instants are seconds on any monotonic scale (the animation clock's).
class FoxDriver
{
public:
    explicit FoxDriver(double start = 0.0) : m_start(start) {}

    // Base pose + the mood's overlay at the instant, blended from the captured pose for the
    // first 0.3 s after a mood change.
    FoxPose foxPose(FoxMood mood, double instant) const;
    // Captures the pose on screen when the mood differs from the last one and restarts the
    // mood's time, then returns the mood's pose. Called once per frame.
    FoxPose setDriverMood(FoxMood mood, double instant);

    double start() const { return m_start; }
    std::optional<FoxMood> mood() const { return m_mood; }
    const FoxPose &from() const { return m_from; }
    static constexpr double blendTime = 0.3;

private:
    double m_start;
    std::optional<FoxMood> m_mood;
    FoxPose m_from;
};

} // namespace vesk::ui
