/*
 * Converts moods to their names and back, with the switch as the single table for both directions,
 * so a renamed mood cannot read and write differently.
 */
#include "core/fox/FoxMood.h"

namespace vesk {

QString foxMoodName(FoxMood mood)
{
    switch (mood) {
    case FoxMood::Idle: return QStringLiteral("idle");
    case FoxMood::Wave: return QStringLiteral("wave");
    case FoxMood::Happy: return QStringLiteral("happy");
    case FoxMood::Sad: return QStringLiteral("sad");
    case FoxMood::Talking: return QStringLiteral("talking");
    case FoxMood::Thinking: return QStringLiteral("thinking");
    case FoxMood::Searching: return QStringLiteral("searching");
    case FoxMood::Typing: return QStringLiteral("typing");
    }
    // Reached only by a value outside the enumerators; the result is a null string.
    return {};
}

std::optional<FoxMood> foxMoodFromName(const QString &name)
{
    // The comparison is case-sensitive: "happy" is found, "Happy" is not.
    for (FoxMood mood : allFoxMoods) {
        if (foxMoodName(mood) == name)
            return mood;
    }
    return std::nullopt;
}

} // namespace vesk
