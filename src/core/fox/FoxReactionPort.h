#pragma once

#include "core/fox/FoxMood.h"

// Where the practice rules send the coach fox's reaction to an answer. The kit's FoxReaction
// shows it (and chirps); tests hand in their own.
namespace vesk {

class FoxReactionPort
{
public:
    virtual ~FoxReactionPort() = default;

    // Shows `mood` now, then after `delaySeconds` settles to `settle`, unless a later reaction
    // came first.
    virtual void react(FoxMood mood, FoxMood settle, double delaySeconds) = 0;
};

} // namespace vesk
