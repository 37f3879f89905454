#pragma once

#include <QString>

#include <exception>

namespace vesk {

// What went wrong with a back-end call, in the learner's words, for the line under a load that
// failed ("Couldn't load your books." and then this). As describe(), except that an answer that
// could not be read says so instead of quoting the decoder.
QString whatFailed(const std::exception &e);

} // namespace vesk
