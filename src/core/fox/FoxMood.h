#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

// The fox's eight expressions. The name of a mood is its wire/raw value. The practice rules
// pick one after an answer; the fox in the kit shows it.
namespace vesk {

enum class FoxMood { Idle, Wave, Happy, Sad, Talking, Thinking, Searching, Typing };

inline constexpr std::array<FoxMood, 8> allFoxMoods{
    FoxMood::Idle, FoxMood::Wave, FoxMood::Happy, FoxMood::Sad,
    FoxMood::Talking, FoxMood::Thinking, FoxMood::Searching, FoxMood::Typing};

QString foxMoodName(FoxMood mood);
// None for any string that is not exactly one of the eight names.
std::optional<FoxMood> foxMoodFromName(const QString &name);

inline size_t qHash(FoxMood mood, size_t seed = 0) noexcept
{
    return ::qHash(int(mood), seed);
}

} // namespace vesk
