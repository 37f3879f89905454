#pragma once

#include <QString>

#include <optional>

// The shell's one door to the interface texts and the user defaults.
namespace vesk::shell {

// The interface text of `key` in the current language.
QString localizedText(const char *key);

// A text stored in the user defaults under `key`, or nothing when absent or not a text.
std::optional<QString> storedText(const QString &key);

} // namespace vesk::shell
