#pragma once

#include "core/i18n/Phrase.h"

#include <QString>

#include <exception>

namespace vesk {

// What went wrong with a back-end call, in the learner's words, for the line under a load that
// failed ("Couldn't load your books." and then this). As describe(), except that an answer that
// could not be read says so instead of quoting the decoder.
QString whatFailed(const std::exception &e);

// describe(e) and whatFailed(e), said again in the interface language each time they are read
// (a toast or a failed list still on screen after a language switch).
Phrase failurePhrase(const std::exception &e);
Phrase whatFailedPhrase(const std::exception &e);

} // namespace vesk
