#pragma once

#include <QString>

#include <optional>

namespace vesk {
class Defaults;
}

namespace vesk::shell {

// The tabs of the main window, in the order of the tab bar.
enum class MainTab { Home, Words, Games, Search };

// "words", "games" and "search" name their tab; anything else, or nothing, is Home.
// The comparison is exact: no trimming, case-sensitive.
MainTab startTabFor(const std::optional<QString> &stored);

// The start tab of a new tab shell, from the user default "VESKStartTab" (read, never written).
MainTab startTabFromDefaults(const Defaults &defaults);

inline constexpr auto kStartTabKey = "VESKStartTab";

} // namespace vesk::shell
