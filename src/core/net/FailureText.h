#pragma once

#include "core/i18n/Phrase.h"

#include <QString>

#include <exception>

namespace vesk {

// describe(e), said again in the interface language each time it is read (a toast or a failed
// list still on screen after a language switch).
Phrase failurePhrase(const std::exception &e);

} // namespace vesk
