#pragma once

#include <QString>

#include <optional>

// The shell's one door to the interface texts.
namespace vesk::shell {

// The interface text of `key` in the current language.
QString localizedText(const char *key);

} // namespace vesk::shell
