#pragma once

#include "core/fox/FoxMood.h"

// The fox's moods, under the kit's names.
namespace vesk::ui {

using vesk::FoxMood;
using vesk::allFoxMoods;
using vesk::foxMoodName;
using vesk::foxMoodFromName;

} // namespace vesk::ui
